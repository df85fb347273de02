#pragma once
// A square button of the tools row: a system symbol with an optional tint,
// a small dot at the top right, and a rounded highlight while the pointer
// rests on it or while the tool's panel is open. A click hands the button's
// last reported frame (the bar view's space, origin top left) to `action`;
// the name is the tooltip and the accessibility label.

#include <functional>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "ui/color.h"
#include "ui/view.h"

namespace strandle {

struct SymbolButton {
  std::string symbol;
  std::string name;
  double side = 0;
  bool isOpen = false;
  // None: the secondary style.
  std::optional<ui::Color> tint;
  bool hasDot = false;
  std::function<void(base::Rect)> action{};

  // View state kept while the button keeps its place in the grid.
  struct State {
    bool isHovered = false;
    base::Rect frame;
  };

  // The size of the symbol: 0.46 of the side, at least 12 pt.
  static double symbolSize(double side);

  ui::View body() const;
};

}  // namespace strandle
