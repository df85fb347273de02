#pragma once
// How often the screen a window stands on shows a new frame.

#include <optional>

#include "base/geometry.h"

namespace ui {

// The refresh rate of the screen that holds most of `frame` (screen
// coordinates), else the main screen's; 60 when no platform is installed.
double framesPerSecondOf(std::optional<base::Rect> frame);

}  // namespace ui
