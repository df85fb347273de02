#pragma once
// Two small read-only capsules of the settings kit: the value badge that
// shows a slider row's current value, and the status pill (a dot and a word
// in one colour on a faint capsule of it) that reports a state. Values that
// take no input. Main thread.

#include <string>

#include "ui/color.h"
#include "ui/view.h"

namespace strandle {

struct ValueBadge {
  std::string text;
  ui::View body() const;
};

struct StatusPill {
  std::string text;
  ui::Color color;
  ui::View body() const;
};

}  // namespace strandle
