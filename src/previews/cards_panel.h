#pragma once
// The one window that carries the window cards: a transparent, borderless,
// non-activating panel as wide as the screen, from the bottom of the bar up
// to below the menu bar, ordered just below the hovered bar's window so that
// the bar covers the cards where they meet. It never takes the keyboard and
// never becomes main. The cards controller makes it once and keeps it.
// Main thread.

#include "ui/window.h"

namespace strandle {

class CardsPanel : public ui::Window {
 public:
  CardsPanel();

  bool canBecomeKeyWindow() const override;
  bool canBecomeMainWindow() const override;
};

}  // namespace strandle
