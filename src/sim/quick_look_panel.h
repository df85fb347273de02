#pragma once
// The system's shared Quick Look panel as the simulated Mac shows it: a
// window of the program's process while it is shown, at the level the
// program gave it, over the middle of the main display. It is the key
// window while the program is active (so a menu's focus rule leaves the
// program in front) and, like every panel, is off screen while another app
// is. The user closes it through its own controls: the timeline's
// "closeQuickLook". Main thread.

#include <cstdint>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "sim/quick_look_face.h"

namespace sim {

class SimQuickLook;

class SimQuickLookPanel {
 public:
  // Its size; it stands in the middle of the main display.
  static constexpr base::Size kSize{640, 480};

  // Shows `path` in the panel at `level`, as the window `number`.
  void show(std::string path, int level, int number, const base::Rect& mainDisplay);
  void close() { shown_ = false; }

  bool isShown() const { return shown_; }
  // Made once (its number and place stay), shown or not.
  bool exists() const { return number_ != 0; }
  int number() const { return number_; }
  int level() const { return level_; }
  const base::Rect& frame() const { return frame_; }  // global display coordinates
  const std::string& path() const { return path_; }
  // What it draws of its file in `scheme`, made again when the file or the
  // appearance changed since it was last asked for.
  const QuickLookFace& face(ui::ColorScheme scheme, const SimQuickLook& files) const;

 private:
  bool shown_ = false;
  std::string path_;
  int level_ = 0;
  int number_ = 0;
  base::Rect frame_;
  // The face last made, and of what.
  mutable std::optional<QuickLookFace> face_;
  mutable std::string facePath_;
  mutable std::int64_t faceStamp_ = 0;
};

}  // namespace sim
