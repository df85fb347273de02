#pragma once
// A selectable card of a picture over a title, for choices best shown
// rather than named (the bar's style, the glass). The caller owns the
// selection: a click calls `action` inside the option spring (also on the
// selected card) and the caller passes the new selection back, so the
// outlines and titles of the sibling cards change with that spring. The
// card takes the width it is offered. Main thread.

#include <functional>
#include <string>

#include "ui/view.h"

namespace strandle {

struct OptionCard {
  std::string title;
  bool isSelected = false;
  std::function<void()> action{};
  ui::View picture{};

  ui::View body() const;
};

}  // namespace strandle
