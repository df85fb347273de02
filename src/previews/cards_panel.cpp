/*
 * Makes the cards' window a non-activating panel with an empty frame, to be sized later, and
 * refuses key and main status.
 */
#include "previews/cards_panel.h"

#include "base/main_thread.h"

namespace strandle {

CardsPanel::CardsPanel() : ui::Window("cards", ui::StyleMask::nonactivatingPanel, base::Rect{}) {}

bool CardsPanel::canBecomeKeyWindow() const {
  expectMainThread("CardsPanel.canBecomeKeyWindow");
  return false;
}

bool CardsPanel::canBecomeMainWindow() const {
  expectMainThread("CardsPanel.canBecomeMainWindow");
  return false;
}

}  // namespace strandle
