#pragma once
// The small round button with a counter-clockwise arrow that puts a slider
// back to its standard value. Its arrow turns to the accent colour on a
// slightly darker circle while the pointer is over it (from the hover
// tracker); only the circle takes clicks. Main thread.

#include <functional>
#include <string>

#include "ui/view.h"

namespace strandle {

struct ResetButton {
  std::function<void()> action;
  // Told to scenario runners besides the label "Reset", which many share.
  std::string identifier{};

  ui::View body() const;
};

}  // namespace strandle
