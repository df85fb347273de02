// Spaces through the window server's private functions: windows moved to
// another Space leave the current Space's lists. An app activated with no
// window in view takes its display to its front window's Space.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// Reads which windows a Space holds in two ways: by asking for one Space's list by its id, and
// from the window server's on-screen list. The tests change Spaces through functions looked up by
// symbol, a posted hot key or the simulated Mac itself, then compare these readings or the current
// Space. Each test calls load first, because that builds the Mac and installs it as the current
// platform, where both helpers look. Slides run on the virtual clock, so a test advances
// scheduler_ before it expects the new Space.
class SpacesTest : public SimTest {
 protected:
  std::vector<std::uint64_t> windowsOn(std::uint64_t space) {
    auto& s = platform::Platform::current().symbols();
    auto copy = s.lookup(platform::sym::SLSCopyWindowsWithOptionsAndTags);
    std::uint64_t set = 0, clear = 0;
    auto list = (*copy)(1, 0, platform::numberArray({space}), 2, &set, &clear);
    return *platform::readNumberArray(*list);
  }
  std::vector<std::uint32_t> onScreenNumbers() {
    std::vector<std::uint32_t> out;
    const auto list = platform::Platform::current().windowServer().copyWindowInfo(17, 0);
    // Entries on other layers are dropped, so a test can compare the result with just its app
    // windows.
    for (const auto& e : *list)
      if (*e.find("kCGWindowLayer")->integer() == 0)
        out.push_back(static_cast<std::uint32_t>(*e.find("kCGWindowNumber")->integer()));
    return out;
  }
};

TEST_F(SpacesTest, WindowMovedToAnotherSpaceLeavesTheCurrentOne) {
  load(R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}]}],
           "apps": [{"bundle": "com.apple.Safari",
                     "windows": [{"title": "A", "space": 1}, {"title": "B", "space": 1}]}]})");
  auto& s = platform::Platform::current().symbols();
  const auto a = *mac_->findWindow("com.apple.Safari", "A");
  const auto b = *mac_->findWindow("com.apple.Safari", "B");
  // The list runs front to back and the scenario's last window is in front, so B comes before A.
  EXPECT_EQ(windowsOn(1), (std::vector<std::uint64_t>{b, a}));

  // The window is added to Space 2 before it is removed from Space 1, so at no point is it without
  // a Space.
  auto add = s.lookup(platform::sym::SLSAddWindowsToSpaces);
  auto remove = s.lookup(platform::sym::SLSRemoveWindowsFromSpaces);
  (*add)(1, platform::numberArray({a}), platform::numberArray({2}));
  (*remove)(1, platform::numberArray({a}), platform::numberArray({1}));

  EXPECT_EQ(windowsOn(1), (std::vector<std::uint64_t>{b}));
  EXPECT_EQ(windowsOn(2), (std::vector<std::uint64_t>{a}));
  // One window is counted here, so the full list below must hold 1 + 2 = 3 entries. A, now on
  // hidden Space 2, is one of the two extra.
  EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{b}));
  // The full list still has it, off screen.
  EXPECT_EQ(platform::Platform::current().windowServer().copyWindowInfo(16, 0)->size(),
            onScreenNumbers().size() + 2);
}

TEST_F(SpacesTest, HotKeySlidesToTheNextSpaceAfterALatency) {
  load(R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}]}]})");
  auto& p = platform::Platform::current();
  auto value = p.symbols().lookup(platform::sym::CGSGetSymbolicHotKeyValue);
  std::uint16_t equivalent = 0, code = 0;
  std::uint64_t flags = 0;
  // The key code and flags come from the system's own setting, so the events posted below match it
  // whatever the keys are; 0 means the lookup succeeded.
  ASSERT_EQ((*value)(platform::hotkey::kSpaceRight, &equivalent, &code, &flags), 0);
  int changes = 0;
  auto sub = p.workspace().notifications().observe([&](const platform::WorkspaceNotification& n) {
    if (n.name == platform::wsnote::kActiveSpaceDidChange) ++changes;
  });
  p.events().post({code, true, flags}, platform::EventTapLocation::hid);
  p.events().post({code, false, flags}, platform::EventTapLocation::hid);
  // The slide is still under way after 0.1 s and has ended by 0.6 s in all; the change is
  // announced once, not at both key events.
  scheduler_.advanceBy(0.1s);
  EXPECT_EQ(p.spaces().activeSpace(), 1u);
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(p.spaces().activeSpace(), 2u);
  EXPECT_EQ(changes, 1);
}

TEST_F(SpacesTest, OwnSpaceHoldsPanelsOnEveryDesktop) {
  load(R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}]}]})");
  auto& s = platform::Platform::current().symbols();
  const std::uint64_t own = (*s.lookup(platform::sym::SLSSpaceCreate))(1, 1, 0);
  ASSERT_NE(own, 0u);
  (*s.lookup(platform::sym::SLSShowSpaces))(1, platform::numberArray({own}));
  mac_->launch("com.apple.finder");
  const auto w = mac_->openWindow("com.apple.finder", {"Home", {100, 100, 400, 300}, 1, false});
  (*s.lookup(platform::sym::SLSAddWindowsToSpaces))(1, platform::numberArray({w}),
                                                    platform::numberArray({own}));
  // Leaving Space 1 would take the window off screen if it were not also in the created Space,
  // which stays shown.
  mac_->switchToSpace(2);
  EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{w}));
}

// Display 1 has Spaces 1 and 2 (1 shown), display 2 Spaces 3 and 4 (3 shown).
struct ActivationCase {
  // Becomes the test's name suffix, so it must be unique and hold only characters GoogleTest
  // accepts.
  const char* name;
  const char* windows;                      // the app's windows, the last one in front
  std::optional<std::uint64_t> slideFirst;  // a slide under way when the app is activated
  std::uint64_t shownOn1, shownOn2;         // each display's Space afterwards
};

// SpacesTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ActivationFollowsSpacesTest : public SpacesTest,
                                    public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(ActivationFollowsSpacesTest, ActivatingAnAppSlidesToItsWindowOnlyWhenNoneIsInView) {
  const ActivationCase& c = GetParam();
  load(std::string(R"({"displays": [{"id": 1, "spaces": [{"id": 1}, {"id": 2}], "current": 1},
                                    {"id": 2, "frame": [1512, 0, 1920, 1080],
                                     "spaces": [{"id": 3}, {"id": 4}], "current": 3}],
                      "apps": [{"bundle": "com.example.Other",
                                "windows": [{"title": "Other", "space": 1}]},
                               {"bundle": "com.example.App", "windows": )") +
       c.windows + "}]}");
  scheduler_.advanceBy(0.1s);
  if (c.slideFirst) {
    // Passing true starts a slide instead of finishing the switch at once, and 0.1 s leaves it
    // unfinished, so the activation below lands in the middle of it.
    mac_->switchToSpace(*c.slideFirst, true);
    scheduler_.advanceBy(0.1s);
  }
  mac_->activate("com.example.App");
  // The app is in front at once, before the clock moves; only the Spaces need the second that
  // follows.
  EXPECT_EQ(mac_->frontmostBundle(), "com.example.App");
  scheduler_.advanceBy(1s);
  EXPECT_EQ(mac_->displays()[0].current, c.shownOn1);
  EXPECT_EQ(mac_->displays()[1].current, c.shownOn2);
}

// A minimised window neither counts as in view nor gets chosen: with A minimised in front on Space
// 1, display 1 still goes to B's Space 2. Only the front window's display moves: with A in front
// on Space 4, display 2 goes from 3 to 4 while display 1 stays on 1, although B waits on 2. During
// a slide from 1 to 2 the destination counts as the view, so a window on 1 turns the display back
// and one on 2 lets the slide finish.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivationFollowsSpacesTest,
    ::testing::Values(
        ActivationCase{"OnlyOnAHiddenSpace", R"([{"title": "A", "space": 2}])", {}, 2, 3},
        ActivationCase{"OneWindowInView",
                       R"([{"title": "A", "space": 1}, {"title": "B", "space": 2}])",
                       {},
                       1,
                       3},
        ActivationCase{
            "OnlyMinimised", R"([{"title": "A", "space": 2, "minimized": true}])", {}, 1, 3},
        ActivationCase{"MinimisedInFrontOfAHiddenOne",
                       R"([{"title": "B", "space": 2},
                           {"title": "A", "space": 1, "minimized": true}])",
                       {},
                       2,
                       3},
        ActivationCase{"FrontWindowOnTheOtherDisplaysHiddenSpace",
                       R"([{"title": "B", "space": 2},
                           {"title": "A", "frame": [1600, 100, 600, 400], "space": 4}])",
                       {},
                       1,
                       4},
        ActivationCase{"OnTheSpaceASlideLeaves", R"([{"title": "A", "space": 1}])", 2, 1, 3},
        ActivationCase{"OnTheSpaceASlideHeadsTo", R"([{"title": "A", "space": 2}])", 2, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim
