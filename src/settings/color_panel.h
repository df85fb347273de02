#pragma once
// The one way the settings window drives the system colour panel: `show`
// opens it at a colour one level above the settings panel and makes a new
// target current (the previous target hears its close first, and no further
// colour reaches it); every colour the user picks goes to the current
// target; when the panel closes the target hears it once and is dropped.
// One per process (`ColorPanel::shared`); it does not own the system panel.
// Main thread.

#include <functional>

#include "stores/bar_look.h"

namespace strandle {

class ColorPanel {
 public:
  ColorPanel() = default;
  ColorPanel(const ColorPanel&) = delete;
  ColorPanel& operator=(const ColorPanel&) = delete;

  static ColorPanel& shared();

  // Shows the panel at `color` (sRGB) for a new target.
  void show(RGBA color, std::function<void(RGBA)> changed, std::function<void()> closed);
  // Closes the panel if it was ever made.
  void close();

  // What the panel tells its target (the platform calls these).
  void colorChanged(RGBA color);
  void windowWillClose();

  bool hasTarget() const { return static_cast<bool>(closed_) || static_cast<bool>(changed_); }
  // The level it stands at: the Dock's plus 3, one above the settings panel.
  static int windowLevel();

 private:
  std::function<void(RGBA)> changed_;
  std::function<void()> closed_;
};

}  // namespace strandle
