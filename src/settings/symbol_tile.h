#pragma once
// The small coloured square with a white system symbol that marks each pane
// of the settings window (sidebar rows, pane header, permission rows). A
// value: it draws what it is given and keeps nothing. Main thread.

#include <string>

#include "ui/color.h"
#include "ui/view.h"

namespace strandle {

struct SymbolTile {
  std::string symbol;
  ui::Color color;
  double size = 20;

  double cornerRadius() const { return 0.28 * size; }
  double symbolSize() const { return 0.52 * size; }
  ui::View body() const;
};

// The standard gradient the platform derives from a colour: a little lighter
// at the top, the colour itself at the bottom.
ui::LinearGradient standardGradient(const ui::Color& color);

}  // namespace strandle
