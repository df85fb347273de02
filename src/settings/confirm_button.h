#pragma once
// The pill button for an action that cannot be undone: the first click arms
// it ("Click Again" on a red pill), a second click within 3 s acts once and
// disarms it, and 3 s after arming it disarms by itself. Each arming starts
// its own wait, counted from that click; a button made anew starts idle.
// Main thread; the wait is a view task that sleeps on the continuous clock.

#include <functional>
#include <string>

#include "ui/view.h"

namespace strandle {

struct ConfirmButton {
  static constexpr double kArmedSeconds = 3;
  static constexpr const char* kArmedTitle = "Click Again";

  std::string title;
  std::function<void()> action{};
  // Told to scenario runners besides the label, which changes when armed.
  std::string identifier{};

  ui::View body() const;
};

}  // namespace strandle
