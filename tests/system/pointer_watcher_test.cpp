// The pointer watcher: the display under the pointer, followed by monitors
// only while there are two or more screens.

#include "system/pointer_watcher.h"

#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTwo = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
               {"id": 2, "frame": [1512, 0, 1920, 1080]}],
  "pointer": [700, 500]
})";

TEST_F(SystemTest, OneScreenSetsTheDisplayOnceAndInstallsNoMonitor) {
  PointerWatcher watcher;
  int calls = 0;
  watcher.onDisplayChange = [&] { ++calls; };
  EXPECT_EQ(watcher.display.get(), 1u);
  EXPECT_TRUE(watcher.monitors().empty());
  mac_->movePointer({100, 100});
  scheduler_.advanceBy(100ms);
  EXPECT_EQ(calls, 0);
}

TEST_F(SystemTest, TheDisplayChangesOnceWhenThePointerCrossesToTheOtherScreen) {
  scheduler_.advanceBy(100ms);  // the first desk's own start-up runs out
  load(kTwo);
  PointerWatcher watcher;
  int calls = 0;
  int notified = 0;
  watcher.onDisplayChange = [&] { ++calls; };
  auto observer = watcher.display.observe([&](const auto&) { ++notified; });
  ASSERT_EQ(watcher.monitors().size(), 2u);
  EXPECT_EQ(watcher.display.get(), 1u);
  mac_->movePointer({2000, 500});
  mac_->movePointer({2100, 300});
  scheduler_.advanceBy(100ms);
  EXPECT_EQ(watcher.display.get(), 2u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(notified, 1);
  // On no screen: the last display stays.
  mac_->movePointer({-500, 500});
  scheduler_.advanceBy(100ms);
  EXPECT_EQ(watcher.display.get(), 2u);
  // On the shared edge only one of the screens holds the point.
  mac_->movePointer({1000, 500});
  mac_->movePointer({1512, 500});
  scheduler_.advanceBy(100ms);
  EXPECT_EQ(watcher.display.get(), 2u);
}

TEST_F(SystemTest, OnTheEdgeBetweenStackedScreensThePointerIsOnTheLowerOne) {
  scheduler_.advanceBy(100ms);
  // The second display lies under the main one: screen y from -1080 to 0.
  load(R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
                        {"id": 2, "frame": [0, 982, 1920, 1080]}],
           "pointer": [700, 500]})");
  PointerWatcher watcher;
  ASSERT_EQ(watcher.display.get(), 1u);
  mac_->movePointer({700, 0});
  scheduler_.advanceBy(100ms);
  EXPECT_EQ(watcher.display.get(), 2u);
  // The main screen's top edge is its own.
  mac_->movePointer({700, 982});
  scheduler_.advanceBy(100ms);
  EXPECT_EQ(watcher.display.get(), 1u);
}

// The watcher never takes its screen registration or its monitors away
// itself: when it goes they stay, and what they hear finds no watcher.
TEST_F(SystemTest, AWatcherLetGoLeavesItsRegistrationAndMonitorsToFindNoWatcher) {
  scheduler_.advanceBy(100ms);  // the first desk's own start-up runs out
  load(kTwo);
  auto& events = static_cast<sim::SimEvents&>(platform::Platform::current().events());
  auto& screens = platform::Platform::current().screens().screenParametersChanged();
  const std::size_t monitors = events.monitorCount();
  const std::size_t observers = screens.observerCount();
  auto watcher = std::make_unique<PointerWatcher>();
  ASSERT_EQ(events.monitorCount(), monitors + 2);
  ASSERT_EQ(screens.observerCount(), observers + 1);
  watcher.reset();
  EXPECT_EQ(events.monitorCount(), monitors + 2);
  EXPECT_EQ(screens.observerCount(), observers + 1);
  mac_->movePointer({2000, 500});
  mac_->disconnectDisplay(2);
  scheduler_.advanceBy(100ms);
}

TEST_F(SystemTest, MonitorsComeWithASecondScreenAndGoWithIt) {
  PointerWatcher watcher;
  ASSERT_TRUE(watcher.monitors().empty());
  sim::ScenarioDisplay second;
  second.id = 2;
  second.frame = {1512, 0, 1920, 1080};
  mac_->connectDisplay(second);
  scheduler_.advanceBy(100ms);
  EXPECT_EQ(watcher.monitors().size(), 2u);
  mac_->disconnectDisplay(2);
  scheduler_.advanceBy(100ms);
  EXPECT_TRUE(watcher.monitors().empty());
}

}  // namespace
}  // namespace strandle
