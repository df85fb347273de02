#pragma once
// The Appearance pane: the bar's style (across the bottom, or an island) and
// glass (clear or frosted) as option cards with pictures, the blur of the
// glass, the island's shape while the style is the island (from macOS 26
// on; before, the height alone), and the bar's height. Style, glass and blur
// reach the bars at once; the island's shape through the look they redraw
// from; the height under edit lives in the settings window (the preview
// follows it) and reaches the bars and the Dock only when the slider is let
// go. It keeps no state. Main thread.

#include <functional>
#include <string>

#include "ui/view.h"

namespace strandle {

class SettingsController;

// The value texts of the sliders.
std::string blurText(double blur);
std::string percentText(double fraction);
std::string pointsText(double points);

struct AppearancePane {
  SettingsController* controller;
  // The bar height under edit (read when drawn and when the slider is let
  // go) and how to change it.
  std::function<double()> height{};
  std::function<void(double)> setHeight{};

  ui::View body() const;
  // What letting go of the height slider does at `h`: when it differs from
  // the stored height, store it, lay the bars out at it and refit the Dock.
  static void releaseHeight(SettingsController& controller, double h);
};

}  // namespace strandle
