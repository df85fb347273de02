// The system Dock: its strip follows its settings after a delay, it restarts
// on signal 15 and then reads its tiles again, and private functions can be
// missing.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// Exercises the simulated Dock from outside: settings go in through its private functions, its
// preference domain or the simulator, the scheduler is advanced by hand, and the results are read
// from the screens, the window list and the dump. Time moves only with advanceBy, so checks just
// before and just after a delay pin it down. This helper measures the space kept free at the
// bottom of the first screen, where y runs upward; it is 0 when the Dock hides or stands at a
// side. It needs at least one display.
double stripHeight() {
  auto screen = platform::Platform::current().screens().screens().front();
  return screen.visibleFrame.minY() - screen.frame.minY();
}

class DockTest : public SimTest {};

TEST_F(DockTest, StripFollowsTileSizeAfterItsDelay) {
  load(R"({"dock": {"stripDelay": 0.5}})");
  auto& symbols = platform::Platform::current().symbols();
  auto set = symbols.lookup(platform::sym::CoreDockSetTileSize);
  auto get = symbols.lookup(platform::sym::CoreDockGetTileSize);
  // A lookup can come back empty, so both are checked before they are called.
  ASSERT_TRUE(set && get);
  const double before = stripHeight();
  int notices = 0;
  auto sub =
      platform::Platform::current().screens().screenParametersChanged().observe([&] { ++notices; });

  (*set)(1, static_cast<float>((16 + 0.25 - 16) / 112.0));  // 16 px tiles
  // The getter reports the new size at once; only the strip waits for the delay.
  EXPECT_NEAR((*get)(), 0.25 / 112, 1e-6);
  // At 0.4 s the delay of 0.5 s is not over; the next step brings it to 0.6 s.
  scheduler_.advanceBy(0.4s);
  EXPECT_EQ(stripHeight(), before);
  scheduler_.advanceBy(0.2s);
  // The strip is 20 deeper than the tile: 16 + 20 = 36.
  EXPECT_EQ(stripHeight(), 36);
  EXPECT_EQ(notices, 1);

  auto autoHide = symbols.lookup(platform::sym::CoreDockSetAutoHideEnabled);
  (*autoHide)(true);
  // Hiding waits for the same delay, then gives up the strip altogether.
  scheduler_.advanceBy(0.6s);
  EXPECT_EQ(stripHeight(), 0);
  EXPECT_TRUE(platform::Platform::current().dock().strips().empty());
}

TEST_F(DockTest, OnASideTheStripIsABandAlongThatSideOnceItFollows) {
  load(R"({"dock": {"tileSize": 0.5}})");
  auto& p = platform::Platform::current();
  // Finds the frame of the first window on screen owned by "Dock", or the null rectangle if there
  // is none, which then fails the comparisons.
  auto dockWindow = [&] {
    const auto list = p.windowServer().copyWindowInfo(platform::windowlist::kOptionOnScreenOnly, 0);
    for (const auto& e : *list)
      if (*e.find(platform::windowkey::kOwnerName)->string() == "Dock")
        return *platform::rectFromDictionary(*e.find(platform::windowkey::kBounds));
    return base::Rect::null();
  };
  const double depth = stripHeight();
  ASSERT_GT(depth, 0);
  // Window bounds have y running down from the top, so a strip at the bottom of the 982 high
  // screen starts at 982 - depth.
  EXPECT_EQ(dockWindow(), (base::Rect{0, 982 - depth, 1512, depth}));

  mac_->setDock({{"orientation", platform::dock::kOrientationLeft}}, "test");
  scheduler_.advanceBy(0.2s);  // the strip has not followed yet: still at the bottom
  EXPECT_EQ(stripHeight(), depth);
  EXPECT_EQ(p.dock().strips().size(), 1u);
  scheduler_.advanceBy(0.2s);
  const auto screen = p.screens().screens().front();
  EXPECT_EQ(stripHeight(), 0);
  // The band keeps its depth and turns: what was taken from the bottom is now taken from the left.
  EXPECT_EQ(screen.visibleFrame.minX(), depth);
  // strips() has no entry for a Dock at a side, although the screen does give up the band; the
  // dump below lists it, with its depth under "height".
  EXPECT_TRUE(p.dock().strips().empty());
  EXPECT_EQ(dockWindow(), (base::Rect{0, 0, depth, 982}));
  EXPECT_EQ(mac_->dump()["dock"]["strips"],
            nlohmann::json::parse(R"([{"display": 1, "height": )" + std::to_string(int(depth)) +
                                  R"(, "side": "left"}])"));
}

TEST_F(DockTest, RestartOnSignal15RereadsPersistentApps) {
  load(R"({"apps": [{"bundle": "com.apple.Safari", "name": "Safari"}],
           "dock": {"persistent-apps": ["com.apple.finder"]}})");
  auto& p = platform::Platform::current();
  platform::UserDefaults dock(p.preferences(), "com.apple.dock");
  auto tiles = *dock.array("persistent-apps");
  // Copying an existing tile gives the new one the same structure, so only its bundle identifier
  // has to be replaced.
  tiles.push_back(tiles.front());
  (*tiles.back().dict())["tile-data"].dict()->at("bundle-identifier") = "com.apple.Safari";
  dock.set("persistent-apps", tiles);
  // The running Dock does not notice the change in its domain; it reads its tiles when it starts.
  EXPECT_EQ(mac_->dockState().persistentApps, (std::vector<std::string>{"com.apple.finder"}));

  const auto pid = *p.dock().pid();
  EXPECT_EQ(p.processes().kill(pid, platform::kSigTerm), 0);
  // The process is gone as soon as the signal is sent, without the scheduler advancing, so the pid
  // to compare with had to be taken before.
  EXPECT_FALSE(p.dock().pid());
  scheduler_.advanceBy(2s);
  ASSERT_TRUE(p.dock().pid());
  EXPECT_NE(*p.dock().pid(), pid);
  EXPECT_EQ(mac_->dockState().restarts, 1);
  EXPECT_EQ(mac_->dockState().persistentApps,
            (std::vector<std::string>{"com.apple.finder", "com.apple.Safari"}));
}

// A Dock that restarts with other settings in its domain than it ran with
// (its file rewritten or unreadable) reserves the strip of those settings.
TEST_F(DockTest, ARestartedDockReservesTheStripOfTheSettingsItRead) {
  load(R"({"dock": {"stripDelay": 0.5}})");
  auto& p = platform::Platform::current();
  (*p.symbols().lookup(platform::sym::CoreDockSetTileSize))(1, (16 + 0.25 - 16) / 112.0f);
  scheduler_.advanceBy(0.6s);
  // The strip has to settle at 16 + 20 = 36 before the observer is added, or the first change
  // would be counted among the notices.
  ASSERT_EQ(stripHeight(), 36);
  int notices = 0;
  auto sub = p.screens().screenParametersChanged().observe([&] { ++notices; });

  // This changes the domain behind the running Dock's back, so the size of 48 comes into force
  // through the restart alone.
  platform::UserDefaults(p.preferences(), "com.apple.dock").set(platform::dock::kTileSize, 48);
  EXPECT_EQ(p.processes().kill(*p.dock().pid(), platform::kSigTerm), 0);
  scheduler_.advanceBy(2s);
  ASSERT_TRUE(p.dock().pid());
  // 48 + 20 = 68, in a single change: the strip does not vanish and come back with a notice for
  // each.
  EXPECT_EQ(stripHeight(), 68);
  EXPECT_EQ(notices, 1);
}

TEST_F(DockTest, MissingPrivateFunctionLooksUpAbsent) {
  // Only the function named goes missing; its neighbour is still found.
  load(R"({"dock": {"missing": ["CoreDockSetMagnificationEnabled"]}})");
  auto& symbols = platform::Platform::current().symbols();
  EXPECT_FALSE(symbols.lookup(platform::sym::CoreDockSetMagnificationEnabled));
  EXPECT_TRUE(symbols.lookup(platform::sym::CoreDockIsMagnificationEnabled));
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The Dock on two displays side by side, its bottom edges at y 982 and 1080
// (screen coordinates 0 and -98).
constexpr const char* kTwoDisplays = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
               {"id": 2, "frame": [1512, 0, 1920, 1080]}],
  "dock": {"autoHide": false, "orientation": 2},
  "pointer": [700, 500]})";

class DockDisplaysTest : public SimTest {
 protected:
  // Leaves out displays whose depth is 0, so the size and equality checks below count only
  // displays where the Dock takes room.
  std::map<std::uint32_t, double> strips() const {
    std::map<std::uint32_t, double> out;
    for (const auto& [display, depth] : mac_->dockState().strips)
      if (depth > 0) out[display] = depth;
    return out;
  }
};

TEST_F(DockDisplaysTest, TheDockMovesToTheDisplayWhoseBottomEdgeThePointerRestsOn) {
  load(kTwoDisplays);
  ASSERT_EQ(strips().size(), 1u);
  const double depth = strips().at(1);
  // Display 2 spans x 1512 to 3432 and its bottom edge is at 982 - 1080 = -98, so the pointer
  // rests right on that edge.
  mac_->movePointer({2400, -98});
  scheduler_.advanceBy(base::Seconds(0.34));
  EXPECT_EQ(mac_->dockDisplay().id, 1u);  // not rested long enough yet
  // Now 0.36 s in all, just past the time the pointer must rest.
  scheduler_.advanceBy(base::Seconds(0.02));
  // It slides down out of display 1 first, then comes up on display 2.
  scheduler_.advanceBy(base::Seconds(0.15));
  ASSERT_TRUE(mac_->dockListFrame());
  // Past 982 the Dock is below the bottom of display 1, while its x is still within that display.
  EXPECT_GT(mac_->dockListFrame()->maxY(), 982);
  EXPECT_LT(mac_->dockListFrame()->minX(), 1512);
  scheduler_.advanceBy(base::Seconds(0.2));
  EXPECT_EQ(mac_->dockDisplay().id, 2u);
  EXPECT_GE(mac_->dockListFrame()->minX(), 1512);
  // After 1.11 s in all the slide is over and the Dock stands on the bottom edge of display 2.
  scheduler_.advanceBy(base::Seconds(0.4));
  EXPECT_EQ(mac_->dockListFrame()->maxY(), 1080);
  EXPECT_EQ(strips(), (std::map<std::uint32_t, double>{{2, depth}}));
  EXPECT_EQ(mac_->dump()["dock"]["display"], 2);
}

TEST_F(DockDisplaysTest, ThePointerPassingTheEdgeOrASideDockDoesNotMoveIt) {
  load(kTwoDisplays);
  mac_->movePointer({2400, -98});
  // Shorter than the rest needed, so leaving the edge now must cancel the move and not just delay
  // it.
  scheduler_.advanceBy(base::Seconds(0.2));
  mac_->movePointer({2400, 300});  // on before it rested
  scheduler_.advanceBy(base::Seconds(2));
  EXPECT_EQ(mac_->dockDisplay().id, 1u);
  // With the Dock at the left, the same edge and a full 2 s of rest, far more than enough for a
  // Dock at the bottom, must not move it.
  mac_->setDock({{"orientation", 3}}, "test");
  scheduler_.advanceBy(base::Seconds(1));
  mac_->movePointer({2400, -98});
  scheduler_.advanceBy(base::Seconds(2));
  EXPECT_EQ(mac_->dockDisplay().id, 1u);
}

TEST_F(DockDisplaysTest, ADockWhoseDisplayGoesIsOnTheMainDisplayAgain) {
  load(kTwoDisplays);
  mac_->movePointer({2400, -98});
  // Long enough for the rest and the whole slide, so the Dock really is on display 2 before that
  // display goes.
  scheduler_.advanceBy(base::Seconds(2));
  ASSERT_EQ(mac_->dockDisplay().id, 2u);
  mac_->disconnectDisplay(2);
  scheduler_.advanceBy(base::Seconds(1));
  EXPECT_EQ(mac_->dockDisplay().id, 1u);
  // The reserved strip has to come back with the Dock, not just the display it names.
  EXPECT_EQ(strips().count(1), 1u);
}

}  // namespace
}  // namespace sim
