// The screenshot tool on a simulated Mac with two screens: the capture
// program's arguments per mode, the screen under the pointer (the right
// edge belongs to the next screen), and the menu of modes, whose choice runs
// on the main thread.

#include <gtest/gtest.h>

#include <chrono>

#include "base/scheduler.h"
#include "off_main_thread.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "tools/screenshot.h"

namespace strandle {
namespace {

class ScreenshotTest : public testing::Test {
 protected:
  ScreenshotTest()
      : mac_(sim::Scenario::parse(R"({
          "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
                       {"id": 2, "frame": [1512, 0, 1920, 1080]}]})")),
        installed_(mac_) {}

  std::vector<std::string> lastRun() const {
    return mac_.processesRun().empty() ? std::vector<std::string>{}
                                       : mac_.processesRun().back().arguments;
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac_;
  platform::ScopedPlatform installed_;
};

TEST_F(ScreenshotTest, EachModeRunsTheCaptureProgramWithItsArguments) {
  mac_.movePointer({2000, 500});  // on the second screen
  const std::vector<std::pair<Screenshot::Mode, std::vector<std::string>>> cases = {
      {Screenshot::Mode::areaOrWindow, {"/usr/sbin/screencapture", "-i", "-c"}},
      {Screenshot::Mode::window, {"/usr/sbin/screencapture", "-i", "-W", "-c"}},
      {Screenshot::Mode::thisScreen, {"/usr/sbin/screencapture", "-c", "-D", "2"}},
      {Screenshot::Mode::toolbar, {"/usr/sbin/screencapture", "-i", "-U", "-u"}},
  };
  for (const auto& [mode, arguments] : cases) {
    Screenshot::capture(mode);
    EXPECT_EQ(lastRun(), arguments);
  }
}

TEST_F(ScreenshotTest, TheRightEdgeOfAScreenBelongsToTheNextOrToScreenOne) {
  const std::vector<std::pair<base::Point, int>> cases = {
      {{0, 0}, 1},       // the bottom-left corner is inside
      {{1512, 10}, 2},   // the first screen's right edge is the second's left
      {{3432, 10}, 1},   // the last screen's right edge: no screen
      {{100, 1000}, 1},  // above the first screen: no screen
  };
  for (const auto& [point, number] : cases) {
    mac_.movePointer(point);
    EXPECT_EQ(screenNumberUnderPointer(), number) << point.x << ", " << point.y;
  }
}

TEST_F(ScreenshotTest, TheMenuOffersTheModesEveryTime) {
  for (int i = 0; i < 2; ++i) {
    const platform::Menu menu = Screenshot::menu();
    EXPECT_EQ(menu.titles(),
              (std::vector<std::string>{"Capture Area or Window", "Capture Window",
                                        "Capture This Screen", "-", "Screenshot Toolbar…"}));
  }
  Screenshot::menu().items[4].action();
  EXPECT_EQ(lastRun(), (std::vector<std::string>{"/usr/sbin/screencapture", "-i", "-U", "-u"}));
}

// A mode chosen off the main thread is reported there and captured on the main thread.
TEST_F(ScreenshotTest, AModeChosenOffTheMainThreadIsReportedAndCapturedOnIt) {
  const platform::Menu menu = Screenshot::menu();
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  scheduler_.runAs(worker, [&] { menu.items[1].action(); });
  EXPECT_EQ(testing_support::offMainThreadReports(mac_.logEntries(), "MenuAction.run"), 1);
  EXPECT_TRUE(mac_.processesRun().empty()) << "not on the worker";
  scheduler_.advanceBy(std::chrono::seconds(0));
  EXPECT_EQ(lastRun(), (std::vector<std::string>{"/usr/sbin/screencapture", "-i", "-W", "-c"}));
}

}  // namespace
}  // namespace strandle
