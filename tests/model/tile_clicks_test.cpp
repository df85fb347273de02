// Clicks on app tiles: the front app hides into its tile, every other app
// comes forward the way its state asks (shown, un-minimised, raised on the
// Space its window is on), a pinned app that does not run is launched, and
// the program's own activation counts as the front app for 1.0 s.

#include <gtest/gtest.h>

#include "flights/window_animator.h"
#include "model/desk_with_spaces.h"
#include "sim/services.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

struct ClickCase {
  const char* name;
  const char* id;
  bool pinned = false;  // a click on its pinned tile
  const char* front;    // the frontmost app afterwards
  bool hidden = false;  // the clicked app afterwards
  std::uint64_t space = 1;
};

class TileClickTest : public DeskTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(TileClickTest, ClickHasItsEffect) {
  const ClickCase& c = GetParam();
  if (c.pinned) {
    const Tile t = tile(c.id);
    store().open(t.item, base::Rect{10, 10, 40, 40});
    EXPECT_TRUE(store().launchingIDs->count(c.id));
  } else {
    click(c.id);
  }
  advance(0.6s);  // a launch, or a Space slide with its raise
  EXPECT_EQ(front(), c.front);
  EXPECT_EQ(isHidden(c.id), c.hidden);
  EXPECT_EQ(currentSpace(), c.space);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, TileClickTest,
    testing::Values(
        ClickCase{"FrontAppHides", "com.apple.Safari", false, "com.apple.mail", true},
        ClickCase{"BackgroundAppComesForward", "com.apple.mail", false, "com.apple.mail"},
        ClickCase{"HiddenAppIsShown", "com.apple.Music", false, "com.apple.Music"},
        ClickCase{"MinimisedAppIsUnminimised", "com.apple.TextEdit", false, "com.apple.TextEdit"},
        ClickCase{"AppOnAnotherSpaceIsReachedThere", "com.apple.Notes", false, "com.apple.Notes",
                  false, 3},
        ClickCase{"PinnedAppThatDoesNotRunIsLaunched", "com.example.Sketch", true,
                  "com.example.Sketch"}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The pointer rests on the tile while the app's only window is on a Space
// not shown (its list reads empty); the click goes there. A second click
// finds the window there and hides the app instead of opening it again.
TEST_F(DeskTest, ASecondClickOnAnAppReachedOnAnotherSpaceHidesIt) {
  auto& workspace = static_cast<sim::SimWorkspace&>(mac().workspace());
  const Tile editor = tile("com.example.Editor");
  store().prepareHover(editor.item, editor.groupPtr());
  click("com.example.Editor");
  advance(1.2s);
  ASSERT_EQ(currentSpace(), 2u);
  ASSERT_EQ(front(), "com.example.Editor");
  click("com.example.Editor");
  advance(0.6s);
  EXPECT_TRUE(isHidden("com.example.Editor"));
  EXPECT_TRUE(workspace.opened.empty());
}

TEST_F(DeskTest, UnminimisingClickBringsTheWindowBack) {
  ASSERT_TRUE(isMinimized("com.apple.TextEdit", "Draft"));
  const Tile t = tile("com.apple.TextEdit");
  const DragSession::Way way =
      store().activate(t.item.app, t.item, t.groupPtr(), base::Rect{10, 10, 40, 40});
  EXPECT_EQ(way.kind, DragSession::Way::Kind::unminimized);
  ASSERT_EQ(way.windows.size(), 1u);
  EXPECT_EQ(way.windows[0].title, "Draft");
  EXPECT_FALSE(isMinimized("com.apple.TextEdit", "Draft"));
  EXPECT_EQ(front(), "com.apple.TextEdit");
}

// Each click writes a debug line with what it found, its flags as the log
// writes flags: "true" or "false".
struct ClickLineCase {
  const char* name;
  const char* id;
  bool activatedByTheProgram;  // just now
  const char* line;
};

class ClickLineTest : public DeskTest, public testing::WithParamInterface<ClickLineCase> {};

TEST_P(ClickLineTest, TheClickIsLoggedWithItsFlags) {
  const ClickLineCase& c = GetParam();
  if (c.activatedByTheProgram)
    animator_->lastActivation = WindowAnimator::Activation{pid(c.id), base::Date::now()};
  click(c.id);
  std::vector<std::string> clicks;
  for (const std::string& line : lines("DockStore"))
    if (line.starts_with("click ")) clicks.push_back(line);
  EXPECT_EQ(clicks, std::vector<std::string>{c.line});
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ClickLineTest,
    testing::Values(
        ClickLineCase{"FrontApp", "com.apple.Safari", false,
                      "click Safari: phase=nil hidden=false active=true justActivated=false"},
        ClickLineCase{"HiddenApp", "com.apple.Music", false,
                      "click Music: phase=nil hidden=true active=false justActivated=false"},
        ClickLineCase{"JustActivated", "com.apple.mail", true,
                      "click Mail: phase=nil hidden=false active=false justActivated=true"}),
    [](const testing::TestParamInfo<ClickLineCase>& info) { return std::string(info.param.name); });

TEST_F(DeskTest, ProgramsOwnActivationCountsAsFrontForOneSecond) {
  const Tile mail = tile("com.apple.mail");
  EXPECT_FALSE(store().shouldHide(mail.item.app, mail.item, mail.groupPtr()));
  // Brought forward by the program, not yet reported frontmost by the workspace.
  animator_->lastActivation = WindowAnimator::Activation{pid("com.apple.mail"), base::Date::now()};
  advance(0.99s);
  EXPECT_TRUE(store().shouldHide(mail.item.app, mail.item, mail.groupPtr()));
  advance(0.02s);
  EXPECT_FALSE(store().shouldHide(mail.item.app, mail.item, mail.groupPtr()));
}

TEST_F(DeskTest, WithoutAccessibilityTheFrontAppHidesWhateverItsWindows) {
  mac().activate("com.apple.TextEdit");  // only a minimised window
  mac().setPermission(false, std::nullopt, std::nullopt);
  click("com.apple.TextEdit");
  EXPECT_TRUE(isHidden("com.apple.TextEdit"));
}

TEST_F(DeskTest, FrontAppWithEveryWindowMinimisedIsUnminimisedNotHidden) {
  mac().activate("com.apple.TextEdit");
  click("com.apple.TextEdit");
  EXPECT_FALSE(isHidden("com.apple.TextEdit"));
  EXPECT_FALSE(isMinimized("com.apple.TextEdit", "Draft"));
}

TEST_F(DeskTest, OpeningFromThePinnedTileRemembersWhereTheIconFliesFrom) {
  const Tile sketch = tile("com.example.Sketch");
  store().open(sketch.item, base::Rect{1, 2, 3, 4});
  store().open(sketch.item, base::Rect{5, 6, 7, 8});
  ASSERT_EQ(store().openedFromPinned.size(), 1u);
  EXPECT_EQ(store().openedFromPinned[0].second, (base::Rect{5, 6, 7, 8}));
  EXPECT_TRUE(store().regroupingIDs.count("com.example.Sketch"));

  // Safari already has a window-app tile: nothing to fly.
  DockItem safari = tile("com.apple.Safari").item;
  store().open(safari, base::Rect{9, 9, 9, 9});
  EXPECT_EQ(store().openedFromPinned.size(), 1u);
}

TEST_F(DeskTest, ClickOnATileWithNeitherAppNorBundleOnlyMarksALaunch) {
  DockItem gone;
  gone.id = "com.example.Gone";
  gone.name = "Gone";
  store().click(gone, nullptr, base::Rect{10, 10, 40, 40});
  EXPECT_TRUE(store().launchingIDs->count("com.example.Gone"));
  EXPECT_EQ(front(), "com.apple.Safari");
}

}  // namespace
}  // namespace strandle
