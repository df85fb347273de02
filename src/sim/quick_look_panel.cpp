/*
 * Keeps the simulated Mac's one Quick Look panel and the face it draws. The workspace's call
 * records the path, takes a window number and hands both to the panel with its level and the main
 * display's frame. A face is built only when asked for, then kept until the path, the file or the
 * colour scheme differs. Closing clears nothing but the shown flag, so the dump still reports a
 * closed panel's number, frame and path.
 */
#include "sim/quick_look_panel.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "sim/mac.h"
#include "sim/services.h"
#include "sim/timeline_fields.h"

namespace sim {

void SimQuickLookPanel::show(std::string path, int level, int number,
                             const base::Rect& mainDisplay) {
  shown_ = true;
  path_ = std::move(path);
  level_ = level;
  number_ = number;
  // On a 1512 by 982 display at the origin the panel lands at (436, 251).
  frame_ = {mainDisplay.midX() - kSize.width / 2, mainDisplay.midY() - kSize.height / 2,
            kSize.width, kSize.height};
}

const QuickLookFace& SimQuickLookPanel::face(ui::ColorScheme scheme,
                                             const SimQuickLook& files) const {
  // The file's change time and size tell a changed file.
  struct stat st {};
  // A failed stat gives -1, so a missing file's face is also kept, until the file appears.
  const std::int64_t stamp = ::stat(path_.c_str(), &st) == 0
                                 ? static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 +
                                       st.st_ctim.tv_nsec + static_cast<std::int64_t>(st.st_size)
                                 : -1;
  if (!face_ || face_->scheme != scheme || facePath_ != path_ || faceStamp_ != stamp) {
    face_ = QuickLookFace::of(path_, frame_.size, scheme, files);
    facePath_ = path_;
    faceStamp_ = stamp;
  }
  // Refers into the cache: a later call that rebuilds the face changes it.
  return *face_;
}

bool SimWorkspace::showQuickLook(const std::string& path, int windowLevel) {
  quickLooks.push_back(path);
  const int number = mac_.systemPanelWindow(platform::SystemPanel::quickLook);
  const base::Rect main =
      mac_.displays_.empty() ? base::Rect{0, 0, 1512, 982} : mac_.displays_.front().frame;
  mac_.quickLookPanel_->show(path, windowLevel, number, main);
  return true;
}

bool SimulatedMac::performQuickLookAction(const TimelineAction& a) {
  // False tells the caller that the action is not one of the panel's.
  if (a.action != "closeQuickLook") return false;
  if (!quickLookPanel_->isShown())
    throw ScenarioError(fmt::format("{}: Quick Look is not shown", a.place));
  quickLookPanel_->close();
  return true;
}

bool SimulatedMac::quickLookIsKey() const {
  return quickLookPanel_->isShown() && programActive_;
}

nlohmann::json SimulatedMac::quickLookDump() const {
  const SimQuickLookPanel& panel = *quickLookPanel_;
  if (!panel.exists()) return nullptr;
  // Screen coordinates, as the program's panels are dumped.
  const base::Rect f = base::flipped(panel.frame(), mainHeight());
  return {{"visible", panel.isShown()}, {"onScreen", quickLookIsKey()},
          {"number", panel.number()},   {"frame", {f.minX(), f.minY(), f.width(), f.height()}},
          {"level", panel.level()},     {"path", panel.path()}};
}

}  // namespace sim
