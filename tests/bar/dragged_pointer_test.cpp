// The monitors that follow the pointer hear it dragged as they hear it moved:
// a drag to the bottom edge reveals the covered bar there, a drag onto the
// other display moves the pointer watcher's display and with it the bar of
// the display without a Dock strip, and the bar pointer counts each dragged
// move once.

#include <gtest/gtest.h>

#include "bar_fixture.h"
#include "system/diagnostics.h"
#include "system/pointer_watcher.h"

namespace strandle {
namespace {

TEST_F(BarTest, ADragRevealsTheBarAtTheEdgeAndTakesTheDisplaysBarAlong) {
  boot(kTwoDisplays);
  bars().fullScreen.spaces = {bar(0).screen, bar(1).screen};
  bars().updateVisibility();
  bars().updateEdgeMonitor();
  advance(0.5);
  ASSERT_FALSE(bar(1).panel->isWanted);
  Diagnostics::pointerMoves() = 0;
  // The left button is held from here on: every move is a dragged event.
  mac().setPressedButtons(1);
  mac().movePointer({2000, -97.5});  // on display 2, at its bottom edge
  advance(0.05);
  EXPECT_EQ(bars().revealed, (std::set<BarController::PanelID>{bar(1).panel.get()}));
  EXPECT_TRUE(bar(1).panel->isWanted);
  EXPECT_EQ(controller().pointer().display.get(), 2u);
  // Onto display 1, which has the Dock's strip: display 2's bar is wanted
  // only while the pointer is on its display.
  mac().movePointer({700, 500});
  advance(0.05);
  EXPECT_EQ(controller().pointer().display.get(), 1u);
  EXPECT_FALSE(bar(1).panel->isWanted);
  EXPECT_EQ(Diagnostics::pointerMoves(), 2);
}

}  // namespace
}  // namespace strandle
