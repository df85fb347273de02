#pragma once
// The simulated Mac's desktop pictures and colour panel. A display's
// desktop picture is its wallpaper colour: its file is named after the
// colour ("/System/Library/Desktop Pictures/335577.heic") and decodes to a
// picture of the display's shape shaded from that colour; a wallpaper that
// is no colour names a file that cannot be decoded. The colour panel keeps
// its colour, level and callbacks; tests and the timeline pick colours in it
// and close it as the user would. Main thread.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/desktop_pictures.h"

namespace sim {

class SimulatedMac;

class SimDesktopPictures : public platform::DesktopPictures {
 public:
  static constexpr const char* kFolder = "/System/Library/Desktop Pictures/";
  explicit SimDesktopPictures(SimulatedMac& mac) : mac_(mac) {}
  std::optional<std::string> desktopImageURL(const platform::Screen& screen) override;
  // Also reads the system's folder icons (sim/program_icon.h).
  platform::ImageRef thumbnail(const std::string& path, int maxPixelSize) override;
  // How many pictures were decoded so far.
  int decodeCount() const { return decodes_; }
  // Picture files a test made unreadable.
  std::set<std::string> unreadable;

 private:
  SimulatedMac& mac_;
  int decodes_ = 0;
};

// The system colour panel, a window of the program's process while it is
// open: the window server lists it at its level, a click in it stays in
// the program, and the timeline's "pickColor" is the user choosing in it.
class SimColorPanel : public platform::ColorPanel {
 public:
  static constexpr std::uint32_t kWindowNumber = 4;
  // Where it opens: screen coordinates (origin at the main display's
  // bottom left, y up), as the program's own windows' frames are given.
  static constexpr base::Rect kFrame{40, 80, 232, 354};

  bool exists() const override { return exists_; }
  bool isVisible() const override { return visible_; }
  void configure(platform::PanelColor color, int windowLevel,
                 std::function<void(platform::PanelColor)> changed,
                 std::function<void()> willClose) override;
  void makeKeyAndOrderFront() override;
  void close() override;

  // What the program did to the panel, with its own activations among them,
  // in order: "configure", "activate", "orderFront", "close".
  const std::vector<std::string>& steps() const { return steps_; }
  // The program activates itself (the application object tells the panel
  // first); `onActivation`, when a test sets it, looks at the program then.
  void noteActivation();
  std::function<void()> onActivation;

  // --- The user ---
  // Picks a colour: the panel shows it and tells its target.
  void pick(platform::PanelColor color);
  platform::PanelColor color() const { return color_; }
  int level() const { return level_; }

 private:
  bool exists_ = false;
  bool visible_ = false;
  platform::PanelColor color_;
  int level_ = 0;
  std::function<void(platform::PanelColor)> changed_;
  std::function<void()> willClose_;
  std::vector<std::string> steps_;
};

}  // namespace sim
