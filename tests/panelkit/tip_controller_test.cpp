// The tip controller on a simulated 1440 × 900 screen with a virtual clock:
// the wait before a tip shows, which tip and where (beside the island, beside
// the preview, above the tile), the count and the turn-off at the hundredth,
// the switch, and hiding.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "panelkit/tip_controller.h"
#include "panelkit/tip_panel.h"
#include "tips_fixture.h"

namespace strandle {
namespace {

// Drives a TipController through pointerEntered and dismiss, lets virtual time run with advance,
// and reads back its state, its panel and the stored defaults. Entering a part with a tip sets
// waiting; at the end of the wait shown takes over, the panel fades in, and the count goes up both
// in the controller and in the store. start has to come before tips(), since it installs the
// simulated Mac and then builds the controller. The table tests of stored settings start and tear
// down for each case, so no count carries over to the next.
constexpr base::Rect kTile{400, 8, 48, 48};
constexpr base::Rect kOtherTile{460, 8, 48, 48};
constexpr base::Rect kTools{1200, 8, 150, 48};
// Handed to panelFrame instead of a measured size, so that the expected frames can be worked out
// by hand.
constexpr base::Size kContent{260, 90};

class TipControllerTest : public SimulatedScreenTest {
 protected:
  // The simulated Mac and its defaults are installed first, so the stored settings are in place
  // when the controller is built.
  void start(const std::string& defaults = "") {
    SimulatedScreenTest::start(screenDesk("15.4", defaults));
    tips_ = std::make_unique<TipController>();
  }
  // The controller goes while the simulated Mac is still installed. Tests that loop call this
  // themselves; the framework's own call afterwards finds everything already reset and does
  // nothing.
  void TearDown() override {
    tips_.reset();
    SimulatedScreenTest::TearDown();
  }
  TipController& tips() { return *tips_; }
  // The tip shown after resting on `frame` for the whole wait.
  void rest(BarTip tip, base::Rect frame = kTile) {
    tips().pointerEntered(tip, frame);
    advance(TipController::kDelay + 0.01);
  }
  // Reads the store rather than the controller, which shows that a change was written. Empty if
  // nothing readable is stored.
  std::optional<std::int64_t> storedCount() { return defaults().integer("tipsShown"); }
  std::optional<bool> storedOn() { return defaults().boolean("showsTips"); }

  std::unique_ptr<TipController> tips_;
};

TEST_F(TipControllerTest, ATipShowsAfterThePointerRestedThreeTenthsOfASecond) {
  start();
  tips().pointerEntered(BarTip::pinnedApps, kTile);
  // The wait is checked from both sides: 0.29 seconds is too early, 0.31 in all is enough.
  advance(0.29);
  EXPECT_FALSE(tips().shown);
  EXPECT_EQ(tips().waiting, BarTip::pinnedApps);
  // No panel exists until a first tip shows, so tests ask for panel() only after one has.
  EXPECT_FALSE(tips().hasPanel());
  advance(0.02);
  EXPECT_EQ(tips().shown, BarTip::pinnedApps);
  EXPECT_FALSE(tips().waiting);
  EXPECT_EQ(tips().shownCount.get(), 1);
  EXPECT_EQ(storedCount(), 1);
  ASSERT_TRUE(tips().hasPanel());
  TipPanel& panel = tips().panel();
  EXPECT_EQ(panel.tip, BarTip::pinnedApps);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.frame().size, panel.contentSize);
  EXPECT_GT(panel.contentSize.width, 0);
  // The fade-in takes 0.18 seconds, so this runs past its end.
  advance(0.2);
  EXPECT_EQ(panel.alphaValue(), 1);
}

TEST_F(TipControllerTest, APassingPointerShowsNothingAndCountsNothing) {
  start();
  tips().pointerEntered(BarTip::backgroundApps, kTile);
  advance(0.25);
  // An empty part is a place without a tip: it drops the armed one, and the second that follows
  // goes well past the moment it would have shown.
  tips().pointerEntered(std::nullopt, kOtherTile);
  advance(1);
  EXPECT_FALSE(tips().shown);
  EXPECT_FALSE(tips().waiting);
  EXPECT_EQ(tips().shownCount.get(), 0);
}

TEST_F(TipControllerTest, TheSamePartKeepsItsTipAndItsWait) {
  start();
  // Armed: entering the same part again does not restart the wait.
  tips().pointerEntered(BarTip::pinnedApps, kTile);
  advance(0.2);
  tips().pointerEntered(BarTip::pinnedApps, kOtherTile);
  // 0.31 seconds since the first entry, but 0.11 since the second: a restarted wait would still
  // have 0.19 to go.
  advance(0.11);
  ASSERT_EQ(tips().shown, BarTip::pinnedApps);

  // Shown: the tip follows the new tile without fading or counting again.
  const base::Rect before = tips().panel().frame();
  // fade() goes up with fades in and out alike, so an equal number later means that neither was
  // started.
  const int fades = tips().panel().fade();
  tips().pointerEntered(BarTip::pinnedApps, kTile);
  EXPECT_EQ(tips().anchor, kTile);
  EXPECT_EQ(tips().panel().frame().minX(), kTile.minX());
  // The tip's left edge follows the tile's, from 460 to 400.
  EXPECT_EQ(tips().panel().frame().minX(), before.minX() - 60);
  EXPECT_EQ(tips().panel().fade(), fades);
  EXPECT_EQ(tips().shownCount.get(), 1);
}

TEST_F(TipControllerTest, AnotherPartFadesTheTipOutAndShowsItsOwnAfterTheWait) {
  start();
  rest(BarTip::pinnedApps);
  tips().pointerEntered(BarTip::tools, kTools);
  // shown empties at once, though the panel is still on screen and fading.
  EXPECT_FALSE(tips().shown);
  EXPECT_EQ(tips().waiting, BarTip::tools);
  // Longer than the 0.12 seconds of the fade-out, shorter than the new wait.
  advance(0.2);
  EXPECT_LT(tips().panel().alphaValue(), 1);
  advance(0.11);
  EXPECT_EQ(tips().shown, BarTip::tools);
  EXPECT_EQ(tips().panel().tip, BarTip::tools);
  EXPECT_TRUE(tips().panel().isVisible());
  EXPECT_EQ(tips().shownCount.get(), 2);
  // The fade-out's completion came before the new fade-in; it is shown.
  advance(0.3);
  EXPECT_TRUE(tips().panel().isVisible());
  EXPECT_EQ(tips().panel().alphaValue(), 1);
}

TEST_F(TipControllerTest, AHeldButtonAtTheEndOfTheWaitLeavesTheTipUnshownUntilAnotherPart) {
  start();
  mac().held.buttons = 1;  // a drag along the bar
  tips().pointerEntered(BarTip::pinnedApps, kTile);
  advance(0.5);
  EXPECT_FALSE(tips().shown);
  // The part stays in waiting although its time is up. That is why entering it again below counts
  // as no change and starts no second wait, even with the button released.
  EXPECT_EQ(tips().waiting, BarTip::pinnedApps);

  mac().held.buttons = 0;
  tips().pointerEntered(BarTip::pinnedApps, kOtherTile);
  advance(0.5);
  EXPECT_FALSE(tips().shown);
  EXPECT_EQ(tips().shownCount.get(), 0);

  // A different part arms a wait of its own, which now ends with no button held.
  rest(BarTip::favorites);
  EXPECT_EQ(tips().shown, BarTip::favorites);
}

TEST_F(TipControllerTest, TheHundredthTipIsShownAndTurnsTheTipsOff) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();
  // One stored state, as JSON members of the defaults, with the count and the switch expected
  // after a single tip.
  struct Case {
    const char* stored;
    std::int64_t countAfter;
    bool onAfter;
  };
  // The new count decides: 98 becomes 99 and tips stay on, 99 becomes 100 and they go off. A count
  // already past the limit, such as 150, still shows one tip, becomes 151 and turns them off, even
  // where the switch was stored as on.
  const Case cases[] = {
      {"", 1, true},
      {R"("tipsShown": 98)", 99, true},
      {R"("tipsShown": 99)", 100, false},
      {R"("tipsShown": 150, "showsTips": true)", 151, false},
      // The count is read by the system's integer reader: numeric text is
      // its number, a Boolean 1. "showsTips" is a Boolean or nothing.
      {R"("tipsShown": "150", "showsTips": "YES")", 151, false},
      {R"("tipsShown": " 98 ")", 99, true},
      {R"("tipsShown": true)", 2, true},
      // A negative count counts up from where it stands.
      {R"("tipsShown": -5)", -4, true},
      {R"("tipsShown": "-5")", -4, true},
      {R"("tipsShown": -2147483648)", -2147483647, true},
      {R"("tipsShown": -9223372036854775808)", kSmallest + 1, true},
      // Counts past the 32-bit integers, and at the largest one, which
      // stays there rather than wrap.
      {R"("tipsShown": 2147483648)", 2147483649, false},
      {R"("tipsShown": 9223372036854775806)", kLargest, false},
      {R"("tipsShown": 9223372036854775807)", kLargest, false},
      // Past the 64-bit integers, as a real or as text: the largest count.
      {R"("tipsShown": 1e20)", kLargest, false},
      {R"("tipsShown": "99999999999999999999")", kLargest, false},
  };
  for (const Case& c : cases) {
    start(c.stored);
    rest(BarTip::tools, kTools);
    EXPECT_EQ(tips().shown, BarTip::tools) << c.stored;
    EXPECT_EQ(tips().shownCount.get(), c.countAfter) << c.stored;
    EXPECT_EQ(storedCount(), c.countAfter) << c.stored;
    EXPECT_EQ(tips().isOn.get(), c.onAfter) << c.stored;
    // While tips stay on the switch need not have been stored, and a missing one means on.
    EXPECT_EQ(storedOn().value_or(true), c.onAfter) << c.stored;

    // Off: the next part hides the tip and none shows again.
    rest(BarTip::pinnedApps);
    // With 98 stored, this second tip is itself the hundredth: it is still shown, and only later
    // ones are held back.
    EXPECT_EQ(tips().shown.has_value(), c.onAfter) << c.stored;
    // Removes the controller and the Mac before the next case installs its own.
    TearDown();
  }
}

TEST_F(TipControllerTest, StoredSettingsAreReadOnceWithTheirDefaults) {
  struct Case {
    const char* stored;
    bool on;
    std::int64_t count;
  };
  // Each setting falls back alone: "no" is not a Boolean, so tips are on while the count of 3 is
  // kept; "many" is not a number, so the count is 0 while the switch is kept.
  const Case cases[] = {
      {"", true, 0},
      {R"("showsTips": false, "tipsShown": 12)", false, 12},
      {R"("showsTips": "no", "tipsShown": 3)", true, 3},
      {R"("showsTips": true, "tipsShown": "many")", true, 0},
  };
  for (const Case& c : cases) {
    start(c.stored);
    EXPECT_EQ(tips().isOn.get(), c.on) << c.stored;
    EXPECT_EQ(tips().shownCount.get(), c.count) << c.stored;
    TearDown();
  }
}

TEST_F(TipControllerTest, TheSettingsSwitchTurnsTipsOffAndOnAgainFromZero) {
  // The state that the hundredth tip leaves behind.
  start(R"("tipsShown": 100, "showsTips": false)");
  rest(BarTip::pinnedApps);
  EXPECT_FALSE(tips().shown);
  // With tips off, entering a part does not even arm a wait.
  EXPECT_FALSE(tips().waiting);

  // On: the count starts again.
  tips().isOn.set(true);
  // Without this the next tip would be number 101 and turn the tips off again at once.
  tips().shownCount.set(0);
  EXPECT_EQ(storedOn(), true);
  EXPECT_EQ(storedCount(), 0);
  rest(BarTip::pinnedApps);
  EXPECT_EQ(tips().shown, BarTip::pinnedApps);
  EXPECT_EQ(tips().shownCount.get(), 1);

  // Off: the shown tip goes.
  tips().isOn.set(false);
  tips().dismiss();
  EXPECT_FALSE(tips().shown);
  // Just past the 0.12 seconds of the fade-out, after which the panel is ordered out.
  advance(0.13);
  EXPECT_FALSE(tips().panel().isVisible());
  rest(BarTip::tools, kTools);
  EXPECT_FALSE(tips().shown);
  EXPECT_EQ(storedOn(), false);
}

TEST_F(TipControllerTest, DismissingHidesTheShownTipAndForgetsTheArmedOne) {
  start();
  rest(BarTip::favorites);
  tips().dismiss();
  EXPECT_FALSE(tips().shown);
  advance(0.13);
  EXPECT_FALSE(tips().panel().isVisible());

  tips().pointerEntered(BarTip::favorites, kTile);
  advance(0.1);
  tips().dismiss();
  advance(1);
  EXPECT_FALSE(tips().shown);
  // Only the first tip counted; the one dismissed after 0.1 seconds never showed.
  EXPECT_EQ(tips().shownCount.get(), 1);
}

TEST_F(TipControllerTest, AnArmedTipOutlivingItsControllerDoesNothing) {
  start();
  tips().pointerEntered(BarTip::pinnedApps, kTile);
  // The virtual clock belongs to the fixture and runs on past the end of the wait. There is
  // nothing left to check, so the test passes by getting through.
  tips_.reset();
  advance(1);
}

// The placement cases on a (0, 0, 1440, 900) screen with content 260 × 90.
TEST_F(TipControllerTest, ATipStandsBesideTheIslandElseBesideThePreviewElseAboveTheTile) {
  start();
  const base::Rect bar{0, 0, 1440, 80};
  struct Case {
    const char* name;
    BarTip tip;
    base::Rect anchor;
    std::optional<base::Rect> island;
    std::optional<base::Rect> label;
    base::Rect frame;
  };
  // y grows upwards and the gap is 10 points. Left of the island, x is 300 - 10 - 260 = 30; right
  // of it, 300 + 800 + 10 = 1110. Above a tile, y is 8 + 48 + 10 = 66, and favourites align right
  // edges: 1380 + 48 - 260 = 1168. A tile at x 0 gives 8, the least distance from the screen's
  // edge. In the last case the label leaves no room, as the left would need x -70 and the right
  // would end at 1510, so the tip goes above it at 70 + 40 + 10 = 120.
  const Case cases[] = {
      {"pinned apps left of the island",
       BarTip::pinnedApps,
       kTile,
       base::Rect{300, 10, 800, 60},
       std::nullopt,
       {30, 4, 260, 90}},
      {"tools right of the island",
       BarTip::tools,
       kTile,
       base::Rect{300, 10, 800, 60},
       std::nullopt,
       {1110, 4, 260, 90}},
      {"an island too wide falls to the label",
       BarTip::pinnedApps,
       kTile,
       base::Rect{100, 10, 1240, 60},
       base::Rect{500, 70, 200, 40},
       {230, 70, 260, 90}},
      {"an island too wide falls to the tile",
       BarTip::pinnedApps,
       {0, 8, 48, 48},
       base::Rect{100, 10, 1240, 60},
       std::nullopt,
       {8, 66, 260, 90}},
      {"background apps ignore the island, right of the label",
       BarTip::backgroundApps,
       kTile,
       base::Rect{300, 10, 800, 60},
       base::Rect{500, 70, 200, 40},
       {710, 70, 260, 90}},
      {"pinned apps left of the label",
       BarTip::pinnedApps,
       kTile,
       std::nullopt,
       base::Rect{500, 70, 200, 40},
       {230, 70, 260, 90}},
      {"favourites above, right edges aligned",
       BarTip::favorites,
       {1380, 8, 48, 48},
       std::nullopt,
       std::nullopt,
       {1168, 66, 260, 90}},
      {"pinned apps above, left edges aligned, clamped",
       BarTip::pinnedApps,
       {0, 8, 48, 48},
       std::nullopt,
       std::nullopt,
       {8, 66, 260, 90}},
      {"tools above the group, never beside the label",
       BarTip::tools,
       kTools,
       std::nullopt,
       base::Rect{500, 70, 200, 40},
       {1090, 66, 260, 90}},
      {"no room either side of the label: above it",
       BarTip::favorites,
       {700, 8, 48, 48},
       std::nullopt,
       base::Rect{200, 70, 1040, 40},
       {980, 120, 260, 90}},
  };
  for (const Case& c : cases) {
    // One controller serves all the cases, so all three inputs are set each time; an empty island
    // or label clears the one before.
    tips().setIsland(c.island, bar);
    tips().label = c.label;
    tips().anchor = c.anchor;
    EXPECT_EQ(tips().panelFrame(c.tip, kContent), c.frame) << c.name;
  }
}

TEST_F(TipControllerTest, EachBarKeepsItsOwnIsland) {
  start();
  const base::Rect left{0, 0, 1440, 80}, right{1440, 0, 1920, 80};
  tips().setIsland(base::Rect{300, 10, 800, 60}, left);
  // Islands are told apart by the frame of their bar, so this one is added beside the first.
  tips().setIsland(base::Rect{1800, 10, 900, 60}, right);
  tips().setIsland(base::Rect{320, 10, 780, 60}, left);  // replaces, never adds
  ASSERT_EQ(tips().islands.size(), 2u);
  tips().setIsland(std::nullopt, left);
  ASSERT_EQ(tips().islands.size(), 1u);
  EXPECT_EQ(tips().islands[0], (TipController::Island{right, {1800, 10, 900, 60}}));
}

TEST_F(TipControllerTest, AShownTipMovesWhenTheIslandOrThePreviewMoves) {
  start();
  const base::Rect bar{0, 0, 1440, 80};
  rest(BarTip::pinnedApps, {400, 8, 48, 48});
  const base::Size size = tips().panel().contentSize;
  tips().setIsland(base::Rect{700, 10, 600, 60}, bar);
  // setIsland places the shown tip again by itself. Its right edge ends 10 points left of the
  // island.
  EXPECT_EQ(tips().panel().frame().maxX(), 700 - 10);
  EXPECT_EQ(tips().panel().frame().size, size);

  // The previews report their frame, then have the tip placed again.
  tips().setIsland(std::nullopt, bar);
  tips().label = base::Rect{500, 70, 200, 40};
  tips().placeShownTip();
  EXPECT_EQ(tips().panel().frame().maxX(), 500 - 10);
  EXPECT_EQ(tips().panel().frame().minY(), 70);
}

}  // namespace
}  // namespace strandle
