// The system Dock: its strip follows its settings after a delay, it restarts
// on signal 15 and then reads its tiles again, and private functions can be
// missing.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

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
  ASSERT_TRUE(set && get);
  const double before = stripHeight();
  int notices = 0;
  auto sub =
      platform::Platform::current().screens().screenParametersChanged().observe([&] { ++notices; });

  (*set)(1, static_cast<float>((16 + 0.25 - 16) / 112.0));  // 16 px tiles
  EXPECT_NEAR((*get)(), 0.25 / 112, 1e-6);
  scheduler_.advanceBy(0.4s);
  EXPECT_EQ(stripHeight(), before);
  scheduler_.advanceBy(0.2s);
  EXPECT_EQ(stripHeight(), 36);
  EXPECT_EQ(notices, 1);

  auto autoHide = symbols.lookup(platform::sym::CoreDockSetAutoHideEnabled);
  (*autoHide)(true);
  scheduler_.advanceBy(0.6s);
  EXPECT_EQ(stripHeight(), 0);
  EXPECT_TRUE(platform::Platform::current().dock().strips().empty());
}

TEST_F(DockTest, OnASideTheStripIsABandAlongThatSideOnceItFollows) {
  load(R"({"dock": {"tileSize": 0.5}})");
  auto& p = platform::Platform::current();
  auto dockWindow = [&] {
    const auto list = p.windowServer().copyWindowInfo(platform::windowlist::kOptionOnScreenOnly, 0);
    for (const auto& e : *list)
      if (*e.find(platform::windowkey::kOwnerName)->string() == "Dock")
        return *platform::rectFromDictionary(*e.find(platform::windowkey::kBounds));
    return base::Rect::null();
  };
  const double depth = stripHeight();
  ASSERT_GT(depth, 0);
  EXPECT_EQ(dockWindow(), (base::Rect{0, 982 - depth, 1512, depth}));

  mac_->setDock({{"orientation", platform::dock::kOrientationLeft}}, "test");
  scheduler_.advanceBy(0.2s);  // the strip has not followed yet: still at the bottom
  EXPECT_EQ(stripHeight(), depth);
  EXPECT_EQ(p.dock().strips().size(), 1u);
  scheduler_.advanceBy(0.2s);
  const auto screen = p.screens().screens().front();
  EXPECT_EQ(stripHeight(), 0);
  EXPECT_EQ(screen.visibleFrame.minX(), depth);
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
  tiles.push_back(tiles.front());
  (*tiles.back().dict())["tile-data"].dict()->at("bundle-identifier") = "com.apple.Safari";
  dock.set("persistent-apps", tiles);
  EXPECT_EQ(mac_->dockState().persistentApps, (std::vector<std::string>{"com.apple.finder"}));

  const auto pid = *p.dock().pid();
  EXPECT_EQ(p.processes().kill(pid, platform::kSigTerm), 0);
  EXPECT_FALSE(p.dock().pid());
  scheduler_.advanceBy(2s);
  ASSERT_TRUE(p.dock().pid());
  EXPECT_NE(*p.dock().pid(), pid);
  EXPECT_EQ(mac_->dockState().restarts, 1);
  EXPECT_EQ(mac_->dockState().persistentApps,
            (std::vector<std::string>{"com.apple.finder", "com.apple.Safari"}));
}

TEST_F(DockTest, MissingPrivateFunctionLooksUpAbsent) {
  load(R"({"dock": {"missing": ["CoreDockSetMagnificationEnabled"]}})");
  auto& symbols = platform::Platform::current().symbols();
  EXPECT_FALSE(symbols.lookup(platform::sym::CoreDockSetMagnificationEnabled));
  EXPECT_TRUE(symbols.lookup(platform::sym::CoreDockIsMagnificationEnabled));
}

}  // namespace
}  // namespace sim
