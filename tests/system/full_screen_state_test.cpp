// Full-screen state from the window list and the Space description: which
// screens show a full-screen Space, which an on-screen window covers, and the
// displays of each app's windows.

#include "platform/screens.h"
#include "system/space_map.h"
#include "system/window_presence.h"
#include "system_fixture.h"

namespace strandle {
namespace {

// Two screens side by side; the second shows a full-screen Space.
constexpr const char* kTwoScreens = R"({
  "displays": [
    {"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}]},
    {"id": 2, "frame": [1512, 0, 1000, 800],
     "spaces": [{"id": 2}, {"id": 3, "fullScreen": "com.example.Editor"}], "current": 3}
  ],
  "apps": [{"bundle": "com.example.Editor", "name": "Editor"}]
})";

// Each test hands windows to static functions of WindowPresence and takes the expected frames from
// screens(), because window bounds are in window-server coordinates while the state names screens
// by their platform frames.
class FullScreenStateTest : public SystemTest {
 protected:
  const char* desk() const override { return kTwoScreens; }
  std::vector<platform::Screen> screens() {
    return platform::Platform::current().screens().screens();
  }
  static WindowInfo onScreen(std::uint32_t id, std::int32_t pid, base::Rect bounds) {
    return {id, pid, bounds, true, "w"};
  }
};

TEST_F(FullScreenStateTest, AFullScreenSpaceOnTheSecondScreenCountsOnlyThere) {
  // With no windows given, the answer rests on the Space description alone: display 2 currently
  // shows Space 3, a full-screen one, and display 1 an ordinary Space.
  const auto state = WindowPresence::fullScreenState({}, {}, {});
  EXPECT_EQ(state.fullScreen.spaces, std::vector<base::Rect>{screens()[1].frame});
  EXPECT_TRUE(state.fullScreen.windows.empty());
}

TEST_F(FullScreenStateTest, ScreenSizedWindowsWithinOnePoint) {
  const base::Rect first{0, 0, 1512, 982};  // the first screen in window-server coordinates
  struct Case {
    double dx;
    bool covers;
  };
  // The limit itself still counts: a shift of 1.0 covers, 1.5 does not. The size matches in each
  // case, as only the origin moves.
  for (const Case c : {Case{0.6, true}, Case{1.0, true}, Case{1.5, false}}) {
    base::Rect bounds = first;
    bounds.origin.x += c.dx;
    const auto state = WindowPresence::fullScreenState({onScreen(50, 7, bounds)}, {7}, {});
    EXPECT_EQ(state.fullScreen.windows.size(), c.covers ? 1u : 0u) << c.dx;
  }
}

TEST_F(FullScreenStateTest, EachScreenFrameIsListedOnce) {
  const base::Rect first{0, 0, 1512, 982};
  const base::Rect second{1512, 0, 1000, 800};  // already a full-screen Space
  // Windows 50 and 51 both cover the first screen and yield one frame. Window 52 covers the
  // second, but that frame is already among the spaces and is not repeated among the windows.
  const auto state = WindowPresence::fullScreenState(
      {onScreen(50, 7, first), onScreen(51, 7, first), onScreen(52, 7, second)}, {7}, {});
  EXPECT_EQ(state.fullScreen.windows, std::vector<base::Rect>{screens()[0].frame});
  EXPECT_EQ(state.fullScreen.spaces, std::vector<base::Rect>{screens()[1].frame});
}

TEST_F(FullScreenStateTest, OnlyAskedForAppsCoverScreens) {
  const auto state = WindowPresence::fullScreenState({onScreen(50, 8, {0, 0, 1512, 982})}, {7}, {});
  EXPECT_TRUE(state.fullScreen.windows.empty());
  // The app list limits which windows can cover a screen, not which apps are found to have
  // windows: app 8 is still in pids.
  EXPECT_EQ(state.pids, std::set<std::int32_t>{8});
}

TEST_F(FullScreenStateTest, ConsideredWindowsAndTheirDisplays) {
  const WindowInfo untitledOff{60, 9, {100, 100, 400, 300}, false, ""};
  const WindowInfo listedOff{61, 7, {100, 100, 400, 300}, false, ""};
  const WindowInfo titledOff{62, 7, {1600, 100, 400, 300}, false, "Hidden"};
  // 700 × 500 on the first display, 300 × 500 on the second.
  const WindowInfo straddling{63, 7, {812, 0, 1000, 500}, true, "Wide"};
  // An off-screen window counts if it has a title or its id is in the last argument. So 60 drops
  // out and app 9 with it, while 61 puts display 1 and 62 display 2 into otherDisplays. Window 63
  // goes to display 1 alone, where its larger part lies.
  const auto state =
      WindowPresence::fullScreenState({untitledOff, listedOff, titledOff, straddling}, {7}, {61});
  EXPECT_EQ(state.pids, std::set<std::int32_t>{7});
  EXPECT_EQ(state.onScreenDisplays.at(7), std::set<std::uint32_t>{1});
  EXPECT_EQ(state.otherDisplays.at(7), (std::set<std::uint32_t>{1, 2}));
}

TEST_F(FullScreenStateTest, EqualAreasGoToTheFirstDisplay) {
  // Spans x 1012 to 2012, so 500 of its 1000 points lie on each side of the edge at 1512.
  const WindowInfo even{63, 7, {1012, 0, 1000, 500}, true, "Even"};
  EXPECT_EQ(WindowPresence::fullScreenState({even}, {7}, {}).onScreenDisplays.at(7),
            std::set<std::uint32_t>{1});
}

TEST_F(FullScreenStateTest, DisplaysOfAppsTakeTheFrontmostWindowOnADisplay) {
  // The order is front to back. Window 70 lies on no display and is passed over, 71 settles app 7
  // on display 2, 72 comes too late to change that, and app 8 was not asked for.
  const std::vector<WindowInfo> front{
      onScreen(70, 7, {5000, 0, 400, 300}), onScreen(71, 7, {1600, 10, 400, 300}),
      onScreen(72, 7, {10, 10, 400, 300}), onScreen(73, 8, {10, 10, 400, 300})};
  EXPECT_EQ(WindowPresence::displaysOfApps(front, {7}),
            (std::map<std::int32_t, std::uint32_t>{{7, 2}}));
}

TEST_F(FullScreenStateTest, MissingSpaceFunctionsLeaveSpacesEmpty) {
  mac_->removePrivateFunction("CGSCopyManagedDisplaySpaces");
  const auto state = WindowPresence::fullScreenState({onScreen(50, 7, {0, 0, 1512, 982})}, {7}, {});
  EXPECT_TRUE(state.fullScreen.spaces.empty());
  EXPECT_EQ(state.fullScreen.windows, std::vector<base::Rect>{screens()[0].frame});
}

// A description with a member of another shape counts as none: no screen
// shows a full-screen Space by it.
TEST_F(FullScreenStateTest, ADescriptionWithAMemberOfAnotherShapeNamesNoDisplay) {
  auto description = SpaceMap::description();
  ASSERT_TRUE(description && description->array());
  EXPECT_EQ(WindowPresence::fullScreenDisplayIdentifiers(*description).size(), 1u);
  // The valid entry for display 2 stays in the copy, so the empty result shows that one bad member
  // voids the whole list instead of being skipped.
  platform::PlistArray entries = *description->array();
  entries.emplace_back("junk");
  EXPECT_TRUE(WindowPresence::fullScreenDisplayIdentifiers(platform::PlistValue(entries)).empty());
}

TEST(FramesMatchTest, WithinOnePointEach) {
  const base::Rect r{10, 20, 300, 200};
  // All four values are off by exactly 1, which still matches; a single one beyond that, such as a
  // width off by 1.5, is enough to fail.
  EXPECT_TRUE(WindowPresence::framesMatch(r, {11, 19, 301, 199}));
  EXPECT_FALSE(WindowPresence::framesMatch(r, {10, 20, 301.5, 200}));
  EXPECT_FALSE(WindowPresence::framesMatch(r, {10, 21.01, 300, 200}));
}

class SharedSpacesTest : public SystemTest {
 protected:
  const char* desk() const override {
    return R"({
      "system": {"separateSpaces": false},
      "displays": [
        {"id": 1, "frame": [0, 0, 1512, 982],
         "spaces": [{"id": 1}, {"id": 2, "fullScreen": "com.example.Editor"}], "current": 2},
        {"id": 2, "frame": [1512, 0, 1000, 800], "spaces": [{"id": 3}]}
      ],
      "apps": [{"bundle": "com.example.Editor", "name": "Editor"}]
    })";
  }
};

// Without separate Spaces, the full-screen Space of display 1 counts for display 2 too, although
// display 2 lists an ordinary Space of its own.
TEST_F(SharedSpacesTest, OneMainEntryInFullScreenCoversEveryScreen) {
  const auto screens = platform::Platform::current().screens().screens();
  const auto state = WindowPresence::fullScreenState({}, {}, {});
  EXPECT_EQ(state.fullScreen.spaces, (std::vector<base::Rect>{screens[0].frame, screens[1].frame}));
}

}  // namespace
}  // namespace strandle
