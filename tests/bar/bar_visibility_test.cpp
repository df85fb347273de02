// Bars sliding down under a cover and back, slides that interrupt each other,
// the reveal at the bottom edge with its pending hide, and bars following the
// system Dock's own slides.

#include <gtest/gtest.h>

#include "bar_fixture.h"
#include "model/dock_store.h"

namespace strandle {
namespace {

using Cover = BarController::Cover;

// One display whose bar is covered and uncovered by writing the controller's full-screen list
// directly. A covered bar stops being wanted at once, slides down 72 pt in 0.22 s and only then is
// its panel ordered out, so the tests look at isWanted for the decision, drop for the slide and
// isVisible for the end.
class BarSlideTest : public BarTest {
 protected:
  void SetUp() override { boot("{}"); }
  // The screen of the first bar shows a full-screen Space (or stops showing one).
  void cover(bool on, std::size_t i = 0) {
    auto& spaces = bars().fullScreen.spaces;
    if (on)
      spaces.push_back(bar(i).screen);
    else
      std::erase(spaces, bar(i).screen);
    // The list is plain data, so the controller has to be told to look again: the first call
    // starts the slides, the second starts or stops watching the pointer for the bottom edge.
    bars().updateVisibility();
    bars().updateEdgeMonitor();
  }
};

TEST_F(BarSlideTest, ACoveredBarSlidesDownAndIsOrderedOut) {
  const auto from = mark();
  cover(true);
  EXPECT_EQ(bars().cover(bar(0)), Cover::space);
  EXPECT_TRUE(logged("bar: display 1 cover none → space, revealed false, wanted true", from));
  EXPECT_TRUE(
      logged("bar: display 1 hides by a quick slide in 0.22 s, from 0.0 pt down to 72.0", from));
  EXPECT_NE(bars().edgeMonitor, nullptr);
  advance(0.1);
  EXPECT_GT(drop(0), 0.0);
  EXPECT_LT(drop(0), 72.0);
  EXPECT_TRUE(bar(0).panel->isVisible());
  advance(0.15);
  EXPECT_TRUE(logged("bar: display 1 hide slide done, panel ordered out", from));
  EXPECT_FALSE(bar(0).panel->isVisible());
  // The drop is taken off the layer once the panel is out, so the hidden bar keeps no offset from
  // its slide.
  EXPECT_TRUE(bar(0).panel->contentView()->layer()->transform().isIdentity());
  EXPECT_FALSE(bar(0).bouncer->isActive.get());
}

TEST_F(BarSlideTest, AShowThatInterruptsAHideStartsWhereTheBarIsDrawn) {
  cover(true);
  advance(0.1);
  const double drawn = drop(0);
  // Makes sure the bar really is between its two resting places; at either end the interruption
  // would prove nothing.
  ASSERT_GT(drawn, 0.5);
  ASSERT_LT(drawn, 71.5);
  const auto from = mark();
  cover(false);
  EXPECT_TRUE(logged("bar: display 1 shows by a quick slide in 0.22 s, from " +
                         formatDecimal(drawn, 1) + " pt down to 0.0",
                     from));
  // The bar never jumps: the first drawn frame of the show is where the hide was.
  EXPECT_NEAR(drop(0), drawn, 0.01);
  advance(0.3);
  EXPECT_TRUE(bar(0).panel->isVisible());
  EXPECT_TRUE(logged("bar: display 1 show slide done", from));
  // Searched from the start of the log: the hide that was cut short must not order the panel out
  // when its own 0.22 s are over.
  EXPECT_FALSE(logged("bar: display 1 hide slide done, panel ordered out"));
  EXPECT_NEAR(drop(0), 0.0, 1e-9);
  EXPECT_EQ(bars().edgeMonitor, nullptr);
}

TEST_F(BarSlideTest, ShowingAHiddenBarOrdersItInFirst) {
  cover(true);
  advance(0.5);
  const auto from = mark();
  cover(false);
  EXPECT_TRUE(
      logged("bar: display 1 shows by a quick slide in 0.22 s, from 72.0 pt down to 0.0, panel "
             "ordered in first",
             from));
  EXPECT_TRUE(bar(0).panel->isVisible());
  EXPECT_NEAR(drop(0), 72.0, 0.01);
}

// The cover is worked out from these lists and the clock on each call, so the test sets them by
// hand and needs no slide or report.
TEST_F(BarSlideTest, CoverRulesGoInOrder) {
  const base::Date now = base::Date::now();
  const base::Rect screen = bar(0).screen;
  // An expected "none" outweighs a full-screen Space until its deadline.
  bars().fullScreen.spaces = {screen};
  bars().expected = {{screen, Cover::none, now, now.adding(base::Seconds(1))}};
  EXPECT_EQ(bars().cover(bar(0)), Cover::none);
  // The deadline itself no longer counts: after exactly 1.0 s the guess has lapsed.
  advance(1.0);
  EXPECT_EQ(bars().cover(bar(0)), Cover::space);
  // Left full screen 1.9 s ago: none; at 2.0 s the Space counts again.
  bars().leavingFullScreen = {{screen, base::Date::now()}};
  advance(1.9);
  EXPECT_EQ(bars().cover(bar(0)), Cover::none);
  advance(0.1);
  EXPECT_EQ(bars().cover(bar(0)), Cover::space);
  // A screen-filling window counts after one second.
  bars().fullScreen.spaces.clear();
  // The date is when the window was first seen filling the screen: 0.9 s is too short, 0.9 + 0.1 =
  // 1.0 s is enough.
  bars().windowCoverStart = {{screen, base::Date::now()}};
  advance(0.9);
  EXPECT_EQ(bars().cover(bar(0)), Cover::none);
  advance(0.1);
  EXPECT_EQ(bars().cover(bar(0)), Cover::window);
}

// A pointer position with y counted up from display 1's bottom edge, and whether display 1's bar
// should come up there.
struct EdgePoint {
  base::Point point;
  bool reveals;
};

class RevealTest : public BarSlideTest, public testing::WithParamInterface<EdgePoint> {};

TEST_P(RevealTest, ThePointerAtTheBottomEdgeRevealsACoveredBar) {
  cover(true);
  // Lets the hide finish, so that a visible panel below can only mean a reveal.
  advance(0.5);
  const auto from = mark();
  mac().movePointer(GetParam().point);
  advance(0.05);
  EXPECT_EQ(bars().revealed.count(bar(0).panel.get()) > 0, GetParam().reveals);
  EXPECT_EQ(logged("bar: display 1 pointer at the bottom edge; reveal", from), GetParam().reveals);
  EXPECT_EQ(bar(0).panel->isVisible(), GetParam().reveals);
}

// The lowest rows, y 0 and 1, count and y 2 does not. Both side edges count as well, x 0 and 1512,
// while 1600 is past the display's width.
INSTANTIATE_TEST_SUITE_P(Edge, RevealTest,
                         testing::Values(EdgePoint{{0, 0}, true}, EdgePoint{{1512, 1}, true},
                                         EdgePoint{{700, 1}, true}, EdgePoint{{700, 2}, false},
                                         EdgePoint{{1600, 0}, false}));

TEST_F(BarSlideTest, ARevealedBarHidesAQuarterSecondAfterThePointerLeft) {
  cover(true);
  advance(0.5);
  mac().movePointer({700, 0});
  advance(0.3);
  ASSERT_TRUE(bar(0).panel->isVisible());
  // Over the bar it stays up.
  mac().movePointer({700, 40});
  advance(0.5);
  EXPECT_TRUE(bar(0).panel->isWanted);
  // Out and back within the quarter second: still up.
  mac().movePointer({700, 300});
  advance(0.1);
  // Back over the bar after 0.1 s of the 0.25 s: this has to drop the pending hide, or it would
  // fire during the next wait.
  mac().movePointer({700, 40});
  advance(0.5);
  EXPECT_TRUE(bar(0).panel->isWanted);
  EXPECT_FALSE(bars().pendingHide.has_value());
  // Out for a quarter second: down.
  const auto from = mark();
  mac().movePointer({700, 300});
  // 0.24 s is just short of the quarter second; with the 0.02 s after it, 0.26 s have passed and
  // the hide begins.
  advance(0.24);
  EXPECT_TRUE(bar(0).panel->isWanted);
  advance(0.02);
  EXPECT_TRUE(logged("bar: display 1 pointer left the revealed bar; hide", from));
  EXPECT_FALSE(bar(0).panel->isWanted);
  EXPECT_TRUE(bars().revealed.empty());
  advance(0.3);
  EXPECT_FALSE(bar(0).panel->isVisible());
}

TEST_F(BarTest, DraggingAlongTheEdgeRevealsOnlyThatScreensBar) {
  boot(kTwoDisplays);
  bars().fullScreen.spaces = {bar(0).screen, bar(1).screen};
  bars().updateVisibility();
  bars().updateEdgeMonitor();
  advance(0.5);
  // Display 2 reaches lower than display 1: their tops line up, so its bottom is at 982 - 1080 =
  // -98.
  mac().movePointer({2000, -98});
  advance(0.05);
  EXPECT_EQ(bars().revealed, (std::set<BarController::PanelID>{bar(1).panel.get()}));
}

// Display 2 stands right below display 1, so its points have lower y values
// than display 1's bottom edge.
constexpr const char* kStackedDisplays = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
               {"id": 2, "frame": [0, 982, 1512, 982]}],
  "pointer": [700, 500]
})";

class StackedEdgeTest : public BarTest, public testing::WithParamInterface<EdgePoint> {
 protected:
  void SetUp() override { boot(kStackedDisplays); }
};

TEST_P(StackedEdgeTest, OnlyThePointerOnTheUpperScreenIsAtItsBottomEdge) {
  bars().fullScreen.spaces = {bar(0).screen};
  bars().updateVisibility();
  bars().updateEdgeMonitor();
  advance(0.5);
  const auto from = mark();
  mac().movePointer(GetParam().point);
  advance(0.05);
  EXPECT_EQ(logged("bar: display 1 pointer at the bottom edge; reveal", from), GetParam().reveals);
  EXPECT_EQ(bar(0).panel->isWanted, GetParam().reveals);
}

// Points below 0 are on display 2; y -1 is only a point under the edge, yet must not reveal
// display 1's bar.
INSTANTIATE_TEST_SUITE_P(Edge, StackedEdgeTest,
                         testing::Values(EdgePoint{{700, 0}, true}, EdgePoint{{700, 1}, true},
                                         EdgePoint{{700, -1}, false},
                                         EdgePoint{{700, -500}, false}));

TEST_F(BarTest, TheDockLeavingForTheScreenBelowTakesTheUpperBarDown) {
  boot(kStackedDisplays);
  ASSERT_TRUE(bar(0).panel->isWanted);
  // A test of height alone would take this pointer to be at display 1's edge, where Dock slides
  // are ignored, and would leave the bar up.
  mac().movePointer({700, -981});  // display 2's bottom edge, far below display 1's
  const auto from = mark();
  bars().dockSlid(true, 1);
  EXPECT_TRUE(logged("bar: display 1 goes down with the Dock", from));
  EXPECT_FALSE(bar(0).panel->isWanted);
}

TEST_F(BarTest, ABarThatWentDownWithTheDockComesBackWhenTheGuessLapses) {
  boot(kTwoDisplays);
  ASSERT_TRUE(bar(0).panel->isWanted);
  bars().dockSlid(true, 1);
  ASSERT_FALSE(bar(0).panel->isWanted);
  // The pointer never leaves display 1 and nothing else asks the bars to look again.
  advance(2.0);
  // The guess holds for two seconds, so the bar is still down here; the controller has to look
  // again by itself shortly after.
  EXPECT_FALSE(bar(0).panel->isWanted);
  advance(0.1);
  EXPECT_TRUE(bar(0).panel->isWanted);
}

// How a bar in the middle of its hide is closed.
struct ClosedMidHide {
  // Becomes the end of the test's name, so letters, digits and underscores only.
  const char* name;
  // A plain function pointer, so the lambdas below may capture nothing.
  void (*close)(sim::SimulatedMac& mac, BarController& bars);
};

class ClosedMidHideTest : public BarTest, public testing::WithParamInterface<ClosedMidHide> {
 protected:
  void SetUp() override { boot(kTwoDisplays); }
};

TEST_P(ClosedMidHideTest, TheHideStillEndsAndOrdersThePanelOut) {
  // Display 2 has no strip: its bar is up while the pointer is there.
  mac().movePointer({2400, 500});
  advance(0.5);
  // Holds the panel beyond the life of its bar, which close takes out of the controller's list, so
  // its end can still be checked.
  const std::shared_ptr<BarPanel> panel = bar(1).panel;
  ASSERT_TRUE(panel->isVisible());
  const auto from = mark();
  mac().movePointer({700, 500});
  advance(0.01);
  ASSERT_TRUE(
      logged("bar: display 2 hides by a quick slide in 0.22 s, from 0.0 pt down to 72.0", from));
  advance(0.1);
  GetParam().close(mac(), bars());
  advance(0.0);  // the screens' change is told on the next turn
  ASSERT_FALSE(std::any_of(bars().bars.begin(), bars().bars.end(),
                           [&](const BarController::Bar& b) { return b.panel == panel; }));
  // Since the pointer moved, 0.01 + 0.1 + 0.1 = 0.21 s have passed, short of the slide's 0.22;
  // 0.02 s more complete it. Closing neither cuts the hide short nor starts it again.
  advance(0.1);
  EXPECT_FALSE(logged("bar: display 2 hide slide done, panel ordered out", from));
  advance(0.02);
  EXPECT_TRUE(logged("bar: display 2 hide slide done, panel ordered out", from));
  EXPECT_FALSE(panel->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Close, ClosedMidHideTest,
                         testing::Values(ClosedMidHide{"ARebuildForAThirdScreen",
                                                       [](sim::SimulatedMac& mac, BarController&) {
                                                         sim::ScenarioDisplay third;
                                                         third.id = 3;
                                                         // Right of display 2, which ends at 1512 + 1920 =
                                                         // 3432.
                                                         third.frame = {3432, 0, 1280, 800};
                                                         mac.connectDisplay(third);
                                                       }},
                                         ClosedMidHide{"TheSystemDockMode",
                                                       [](sim::SimulatedMac&, BarController& bars) {
                                                         bars.hideAll();
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarSlideTest, TheBarFollowsTheDocksOwnSlides) {
  auto from = mark();
  mac().slideDock(true);
  advance(0.1);
  EXPECT_TRUE(logged("bar: display 1 goes down with the Dock", from));
  EXPECT_TRUE(
      logged("bar: display 1 hides by a dock slide in 0.35 s, from 0.0 pt down to 72.0", from));
  // A Dock slide is taken for a Space switch, so window reads are held as during a swipe.
  EXPECT_TRUE(controller().store().isSwitchingSpaces);
  EXPECT_EQ(bars().cover(bar(0)), Cover::space);
  advance(1.0);
  EXPECT_FALSE(bar(0).panel->isVisible());
  // The same report while the bar is down does nothing; the Dock coming back brings it up.
  from = mark();
  bars().dockSlid(true, 1);
  EXPECT_FALSE(loggedStart("bar: display 1 goes", from));
  mac().slideDock(false);
  advance(0.1);
  EXPECT_TRUE(logged("bar: display 1 goes up with the Dock", from));
  advance(2.5);
  EXPECT_TRUE(bar(0).panel->isVisible());
  EXPECT_FALSE(controller().store().isSwitchingSpaces);
}

TEST_F(BarSlideTest, DockSlidesDuringOrJustAfterASwipeOrAtTheEdgeAreIgnored) {
  const auto from = mark();
  bars().isSwiping = true;
  bars().dockSlid(true, 1);
  bars().isSwiping = false;
  bars().swipeEnd = base::Date::now();
  advance(0.8);
  bars().dockSlid(true, 1);
  advance(0.1);
  // One point above the rows that reveal a bar, yet a Dock slide is to be ignored here too.
  mac().movePointer({700, 2});
  bars().dockSlid(true, 1);
  // One check for all three calls: the prefix matches a move up or down.
  EXPECT_FALSE(loggedStart("bar: display 1 goes", from));
  EXPECT_TRUE(bar(0).panel->isWanted);
}

}  // namespace
}  // namespace strandle
