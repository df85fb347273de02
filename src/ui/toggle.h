#pragma once
// The platform's on/off switch: a capsule filled with the accent colour when
// on and grey when off, with a white knob at the trailing or leading end,
// after an optional label. The state lives with the caller: a click anywhere
// on the toggle calls `toggle`, which flips the caller's value, and the next
// pass draws it; the knob slides with the animation the change was made in.
// A disabled toggle is dimmed and takes no clicks. Main thread.

#include <functional>
#include <string>

#include "ui/view.h"

namespace ui {

struct ToggleSpec {
  bool isOn = false;
  std::function<void()> toggle;
  // Shown before the switch and used as the accessibility label.
  std::string label{};
  double width = 32, height = 18;
};

// The switch alone, `width` × `height`.
View SwitchShape(bool isOn, double width = 32, double height = 18);

View Toggle(ToggleSpec spec);

}  // namespace ui
