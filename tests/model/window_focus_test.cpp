// Focusing one window: at once on the shown Space; on another Space after
// the display slid there with the Mission Control shortcut, the raise
// following the switch on the clock; a second pick during a slide counts
// its presses from the slide's target; without a usable shortcut the window
// is raised through the window server, and the Space left behind keeps the
// app that was in front.

#include <gtest/gtest.h>

#include "model/desk_with_spaces.h"
#include "platform/private_functions.h"
#include "sim/services.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

class WindowFocusTest : public DeskTest {
 protected:
  // The record of the app's window on a Space nobody looks at.
  AppWindow away(const std::string& bundle, std::uint64_t space) {
    const auto list = store().windows(pid(bundle), space);
    EXPECT_EQ(list.size(), 1u) << bundle;
    return list.empty() ? AppWindow{} : list.front();
  }
  platform::RunningApplicationRef app(const std::string& bundle) {
    return mac().app(bundle)->object;
  }
};

TEST_F(WindowFocusTest, WindowsOnSpacesNotShownAreBuiltFromTheLastRead) {
  EXPECT_TRUE(store().windows(pid("com.apple.Safari"), 1).empty());  // shown
  const AppWindow list = away("com.apple.Notes", 3);
  EXPECT_EQ(list.title, "List");
  EXPECT_TRUE(list.isOnOtherSpace);
  EXPECT_FALSE(list.element);
  EXPECT_EQ(store().windowsOnDisplay(pid("com.apple.Notes")).size(), 1u);
  EXPECT_TRUE(store().windows(pid("com.apple.Notes"), std::nullopt).empty());
}

TEST_F(WindowFocusTest, HoverLooksTheElementsUpOnceInTheBackground) {
  const Tile notes = tile("com.apple.Notes");
  store().prepareHover(notes.item, notes.groupPtr());
  store().prepareHover(notes.item, notes.groupPtr());
  EXPECT_EQ(store().reachingWindows.size(), 1u);
  advance(0.3s);
  EXPECT_TRUE(store().reachingWindows.empty());
  EXPECT_TRUE(away("com.apple.Notes", 3).element);
}

// Accessibility granted after a failed look-up: the next hover finds the
// window, with the shown Space as it was.
TEST_F(WindowFocusTest, AnElementNotFoundIsLookedUpAgainOnTheNextHover) {
  mac().setPermission(false, std::nullopt, std::nullopt);
  store().prepareHover(tile("com.apple.Notes").item, tile("com.apple.Notes").groupPtr());
  EXPECT_EQ(store().reachingWindows.size(), 1u);
  advance(0.3s);
  EXPECT_TRUE(store().reachingWindows.empty());
  EXPECT_FALSE(away("com.apple.Notes", 3).element);

  mac().setPermission(true, std::nullopt, std::nullopt);
  advance(0.6s);
  store().prepareHover(tile("com.apple.Notes").item, tile("com.apple.Notes").groupPtr());
  EXPECT_EQ(store().reachingWindows.size(), 1u);
  advance(0.3s);
  EXPECT_TRUE(away("com.apple.Notes", 3).element);
}

TEST_F(WindowFocusTest, WindowOnTheShownSpaceIsRaisedAtOnce) {
  mac().setMinimized(*mac().findWindow("com.apple.mail", "Inbox"), true);
  mac().setHidden("com.apple.mail", true);
  advance(0.6s);
  const auto windows = animator_->windows(pid("com.apple.mail"));
  ASSERT_EQ(windows.size(), 1u);
  store().focus(windows[0], app("com.apple.mail"));
  EXPECT_FALSE(isMinimized("com.apple.mail", "Inbox"));
  EXPECT_FALSE(isHidden("com.apple.mail"));
  EXPECT_EQ(front(), "com.apple.mail");
  EXPECT_EQ(animator_->lastActivation->pid, pid("com.apple.mail"));
  EXPECT_TRUE(presses().empty());
}

TEST_F(WindowFocusTest, WindowTwoSpacesRightIsRaisedAfterTheSlide) {
  store().focus(away("com.apple.Notes", 3), app("com.apple.Notes"));
  EXPECT_EQ(presses(), (std::vector<int>{124, 124}));
  EXPECT_EQ(store().frontSpaces->at(pid("com.apple.Notes")), 3u);
  advance(0.34s);  // the Space slides for 0.35 s
  EXPECT_EQ(currentSpace(), 1u);
  EXPECT_EQ(front(), "com.apple.Safari");
  ASSERT_TRUE(store().slide);
  advance(0.06s);  // the next poll sees the Space, then the raise
  EXPECT_EQ(currentSpace(), 3u);
  EXPECT_EQ(front(), "com.apple.Notes");
  EXPECT_FALSE(store().slide);
}

TEST_F(WindowFocusTest, ClickDuringASlideCountsFromItsTarget) {
  click("com.apple.Notes");
  advance(0.1s);
  click("com.example.Editor");
  EXPECT_EQ(presses(), (std::vector<int>{124, 124, 123}));
  advance(1.0s);
  EXPECT_EQ(currentSpace(), 2u);
  EXPECT_EQ(front(), "com.example.Editor");  // the first slide raised nothing
  EXPECT_FALSE(store().slide);
}

TEST_F(WindowFocusTest, SlideThatNeverShowsItsSpaceRaisesAfterTwoSeconds) {
  // The shortcut's keys reach the system but move no Space.
  mac().symbols().provide(
      platform::sym::CGSGetSymbolicHotKeyValue,
      std::function<platform::CGError(int, std::uint16_t*, std::uint16_t*, std::uint64_t*)>(
          [](int, std::uint16_t*, std::uint16_t* code, std::uint64_t* flags) {
            if (code) *code = 125;
            if (flags) *flags = 0;
            return 0;
          }));
  store().focus(away("com.apple.Notes", 3), app("com.apple.Notes"));
  EXPECT_EQ(presses(), (std::vector<int>{125, 125}));
  advance(1.98s);
  EXPECT_EQ(front(), "com.apple.Safari");
  advance(0.06s);
  EXPECT_EQ(front(), "com.apple.Notes");
}

TEST_F(WindowFocusTest, WithoutTheShortcutTheWindowServerRaisesAndTheOldSpaceKeepsItsFront) {
  mac().removePrivateFunction(std::string(platform::sym::CGSIsSymbolicHotKeyEnabled.name));
  std::vector<std::pair<std::uint64_t, std::uint32_t>> fronts;
  mac().symbols().provide(
      platform::sym::SLSSpaceSetFrontPSN,
      std::function<void(platform::CGSConnectionID, std::uint64_t, platform::ProcessSerialNumber)>(
          [&fronts](platform::CGSConnectionID, std::uint64_t space,
                    platform::ProcessSerialNumber psn) {
            fronts.emplace_back(space, psn.lowLongOfPSN);
          }));
  store().focus(away("com.apple.Notes", 3), app("com.apple.Notes"));
  EXPECT_TRUE(presses().empty());
  advance(0.3s);
  EXPECT_EQ(front(), "com.apple.Notes");
  ASSERT_EQ(fronts.size(), 1u);
  EXPECT_EQ(fronts[0].first, 1u);
  EXPECT_EQ(fronts[0].second, static_cast<std::uint32_t>(pid("com.apple.Safari")));
}

// Two displays side by side, each with two desktops.
constexpr const char* kTwoDisplays = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}, {"id": 2}]},
               {"id": 2, "frame": [1512, 0, 1920, 1080], "spaces": [{"id": 3}, {"id": 4}]}],
  "pointer": [700, 500]
})";

// The shortcut acts on the display under the pointer, the screen that holds
// it as the Mac's pointer test does: a frame holds its left and top edges,
// not its right and bottom ones.
class SwitchDisplayTest : public ModelTest {};

TEST_F(SwitchDisplayTest, TheShortcutActsOnTheScreenThatHoldsThePointerByItsLeftAndTopEdges) {
  struct Row {
    const char* name;
    base::Point pointer;  // screen coordinates, y up
    std::optional<std::uint32_t> display;
  };
  const Row rows[] = {
      {"inside the first", {700, 500}, 1},
      {"on the first's top edge", {700, 982}, 1},
      {"on the first's bottom edge", {700, 0}, std::nullopt},
      {"on the line between them", {1512, 500}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    boot(kTwoDisplays);
    start();
    ASSERT_TRUE(store().spaceMap && !store().spaceMap->owners.empty());
    mac().movePointer(row.pointer);
    EXPECT_EQ(store().canSwitchSpaces(1), row.display == 1u);
    EXPECT_EQ(store().canSwitchSpaces(2), row.display == 2u);
  }
}

}  // namespace
}  // namespace strandle
