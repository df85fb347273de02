// Bars and full screen: the model's reports, the focused-window watcher's
// and the Space map after a Space change, combined by their time stamps.

#include "bar_fixture.h"
#include "system/space_map.h"

namespace strandle {
namespace {

// Feeds the bar controller each kind of full-screen news by hand and checks whether display 1's
// bar is still wanted. Front-window reports and the controller's own guesses hold for a limited
// time, while the window list stands until the next one; a Space map read later clears guesses
// that are old enough. The tests write the controller's state directly, then move the virtual
// clock past a deadline to see which source wins.
class BarFullScreenTest : public BarTest {
 protected:
  void SetUp() override {
    boot("{}");
    bars().isShown = true;
    bars().updateVisibility();
  }
  base::Rect screen() { return bar(0).screen; }
  // isWanted turns at once, before any slide has run, so a test can ask without advancing the
  // clock.
  bool up() { return bar(0).panel->isWanted; }
};

TEST_F(BarFullScreenTest, AFillingFrontWindowTakesTheBarAwayForTwoSeconds) {
  const std::size_t from = mark();
  bars().frontWindowFills(screen());
  EXPECT_FALSE(up());
  EXPECT_TRUE(
      logged("full screen: the front app's window fills display 1; bars there slide away", from));
  // No window list ever named this screen, so once the two seconds are over nothing holds the bar
  // down and it returns without another call.
  advance(2.1);
  EXPECT_TRUE(up());
}

TEST_F(BarFullScreenTest, AShrinkingWindowGivesTheBarBackEvenWhileTheListShowsTheSpace) {
  bars().fullScreenChanged({{screen()}, {}});
  EXPECT_FALSE(up());
  // Put in by hand to show that the shrink also forgets a pointer reveal.
  bars().revealed.insert(bar(0).panel.get());
  const std::size_t from = mark();
  bars().frontWindowShrinks(screen());
  EXPECT_TRUE(up());
  EXPECT_TRUE(bars().revealed.empty());
  EXPECT_TRUE(logged(
      "full screen: the full-screen window on display 1 shrinks; bars there slide back", from));
  advance(2.1);
  EXPECT_FALSE(up());  // the list alone again
}

TEST_F(BarFullScreenTest, ResizingAnOrdinaryWindowChangesNothing) {
  const std::size_t from = mark();
  bars().frontWindowShrinks(screen());
  EXPECT_TRUE(switchLines(from).empty());
  EXPECT_TRUE(bars().leavingFullScreen.empty());
}

TEST_F(BarFullScreenTest, AScreenSizedWindowCoversOneSecondAfterItWasFirstListed) {
  bars().fullScreenChanged({{}, {screen()}});
  advance(0.5);
  // Naming the screen again, even twice, must not restart the count: otherwise only 0.6 s would
  // have passed at the next check and the bar would still be up.
  bars().fullScreenChanged({{}, {screen(), screen()}});
  EXPECT_TRUE(up());
  advance(0.6);  // 1.05 s after the first list
  EXPECT_FALSE(up());
  bars().fullScreenChanged({{}, {}});
  EXPECT_TRUE(bars().windowCoverStart.empty());
  EXPECT_TRUE(up());
}

TEST_F(BarFullScreenTest, TheListConfirmsOrLeavesGuesses) {
  const base::Date now = base::Date::now();
  const base::Date later = now.adding(base::Seconds(2));
  bars().expected = {{screen(), BarController::Cover::space, now, later}};
  const std::size_t from = mark();
  bars().fullScreenChanged({{screen()}, {}});
  EXPECT_TRUE(bars().expected.empty());
  EXPECT_TRUE(
      logged("full screen: the window list now shows full-screen Spaces on [display 1], "
             "screen-sized windows on []",
             from));
  // A guess of no cover that the list contradicts stays, and keeps the bar up.
  bars().expected = {{screen(), BarController::Cover::none, now, later}};
  bars().fullScreenChanged({{screen()}, {screen()}});
  EXPECT_EQ(bars().expected.size(), 1u);
  bars().updateVisibility();
  EXPECT_TRUE(up());
}

TEST_F(BarFullScreenTest, TheSpaceMapRetiresOlderGuessesButNotRecentOnes) {
  const base::Date now = base::Date::now();
  // Both deadlines lie ahead, so age alone decides: the guess made 0.6 s ago goes and the one made
  // 0.3 s ago stays.
  bars().expected = {{screen(), BarController::Cover::space, now.adding(base::Seconds(-0.6)),
                      now.adding(base::Seconds(2))},
                     {screen(), BarController::Cover::space, now.adding(base::Seconds(-0.3)),
                      now.adding(base::Seconds(2))}};
  bars().fullScreen.windows = {screen()};
  SpaceSwitchLog::note("test", "open a timeline", SwitchClock::Kind::open);
  const std::size_t from = mark();
  SpaceMap map;
  map.spaces[bar(0).display] = {1};
  map.shown = {1};
  bars().reconcileFullScreen(map);
  EXPECT_EQ(bars().expected.size(), 1u);
  EXPECT_TRUE(bars().fullScreen.spaces.empty());
  EXPECT_EQ(bars().fullScreen.windows, std::vector<base::Rect>{screen()});
  EXPECT_TRUE(
      logged("bar: macOS shows full-screen Spaces on []; the bar's guesses give way, but "
             "for 1 made since",
             from));
}

}  // namespace
}  // namespace strandle
