// The screen-saver starter on a simulated Mac: the system-sleep assertion
// from a start request or a start notification until the stop
// notification, the 5 s check after a request, and runs the system starts
// by itself.

#include "tools/screen_saver.h"
#include "tools/keep_awake_fixture.h"
#include "tools/keep_awake_panel.h"

namespace strandle {
namespace {

constexpr const char* kName = "Strandle keeps apps running under the screen saver";

class ScreenSaverTest : public KeepAwakeFixture {
 protected:
  sim::SimScreenSaver& system() { return mac_.screenSaver(); }
  sim::SimWorkspace& workspace() { return static_cast<sim::SimWorkspace&>(mac_.workspace()); }

  ScreenSaver saver_;
};

TEST_F(ScreenSaverTest, AStartHoldsTheAssertionUntilTheScreenSaverStops) {
  saver_.start();
  ASSERT_EQ(power().held().size(), 1u);
  EXPECT_EQ(power().held()[0].type, "PreventUserIdleSystemSleep");
  EXPECT_EQ(power().held()[0].name, kName);
  EXPECT_FALSE(power().held()[0].lapses);
  EXPECT_EQ(workspace().opened,
            std::vector<std::string>{"/System/Library/CoreServices/ScreenSaverEngine.app"});

  advance(1);  // the screen saver reports its start
  EXPECT_TRUE(saver_.isRunning.get());
  advance(60);  // the 5 s check finds it running
  EXPECT_EQ(held(), std::vector<std::string>{kName});

  system().stop();
  advance(0.01);
  EXPECT_FALSE(saver_.isRunning.get());
  EXPECT_TRUE(held().empty());
  EXPECT_FALSE(saver_.assertion());
}

TEST_F(ScreenSaverTest, AScreenSaverThatNeverComesGivesTheAssertionBackAfterFiveSeconds) {
  system().startsWhenOpened = false;
  saver_.start();
  advance(0.5);
  saver_.start();  // a second request before any report: still one assertion
  EXPECT_EQ(power().held().size(), 1u);
  advance(4.49);
  EXPECT_EQ(held(), std::vector<std::string>{kName});
  advance(0.01);  // five seconds after the first request
  EXPECT_TRUE(held().empty());
  advance(1);
  EXPECT_EQ(power().creates, 1);
  EXPECT_EQ(system().timesOpened, 2);
}

TEST_F(ScreenSaverTest, AStartWhileItRunsTakesNoSecondAssertionAndReleasesNothing) {
  saver_.start();
  advance(1);
  ASSERT_TRUE(saver_.isRunning.get());
  saver_.start();
  EXPECT_EQ(power().creates, 1);
  EXPECT_EQ(system().timesOpened, 2);
  advance(10);
  EXPECT_EQ(held(), std::vector<std::string>{kName});
}

TEST_F(ScreenSaverTest, AStopWithinTheFirstFiveSecondsReleasesAtOnce) {
  saver_.start();
  advance(1);
  system().stop();
  advance(0.01);
  EXPECT_TRUE(held().empty());
  advance(10);  // the check then finds nothing to do
  EXPECT_EQ(power().releases, 1);
}

TEST_F(ScreenSaverTest, RunsTheSystemStartsHoldTheAssertionToo) {
  // Through the timeline, as a scenario has the idle timer do it.
  mac_.perform({0, "startScreenSaver", nlohmann::json::object(), "timeline[0]"});
  advance(0.01);
  EXPECT_TRUE(saver_.isRunning.get());
  EXPECT_EQ(held(), std::vector<std::string>{kName});
  EXPECT_EQ(mac_.dump()["powerAssertions"],
            (nlohmann::json{{{"name", kName}, {"type", "PreventUserIdleSystemSleep"}}}));
  advance(30);
  mac_.perform({30, "stopScreenSaver", nlohmann::json::object(), "timeline[1]"});
  advance(0.01);
  EXPECT_FALSE(saver_.isRunning.get());
  EXPECT_TRUE(held().empty());
  EXPECT_TRUE(workspace().opened.empty());
}

TEST_F(ScreenSaverTest, ARefusedAssertionStillStartsTheScreenSaver) {
  power().refuseAssertions = true;
  saver_.start();
  advance(1);
  EXPECT_TRUE(saver_.isRunning.get());
  EXPECT_FALSE(saver_.assertion());
  // Not retried until the next request or start notification.
  power().refuseAssertions = false;
  advance(10);
  EXPECT_FALSE(saver_.assertion());
}

TEST_F(ScreenSaverTest, AStartNoticeWithoutTheEngineRunningIsIgnored) {
  // Any process may post the notice.
  mac_.distributedNotifications().post({"com.apple.screensaver.didstart", std::nullopt, {}});
  advance(0.01);
  EXPECT_FALSE(saver_.isRunning.get());
  EXPECT_TRUE(held().empty());
}

TEST_F(ScreenSaverTest, AnEngineGoneWithoutItsStopNoticeGivesTheAssertionBack) {
  saver_.start();
  advance(1);
  ASSERT_TRUE(saver_.isRunning.get());
  advance(60);  // the first check, 60 s after the notice (0.4 s in), finds it running
  EXPECT_EQ(held(), std::vector<std::string>{kName});
  system().crash();
  advance(59.3);  // just before the second check
  EXPECT_EQ(held(), std::vector<std::string>{kName});
  advance(0.2);
  EXPECT_FALSE(saver_.isRunning.get());
  EXPECT_TRUE(held().empty());
}

TEST_F(ScreenSaverTest, TheKeepAwakePanelMakesTheModelAndThenTheStarter) {
  defaults().set("keepAwakeIdle", KeepAwake::Mode::on(0, now()).encoded());
  const auto observers = [&] {
    return static_cast<sim::SimDistributedNotifications&>(mac_.distributedNotifications())
        .observerCount();
  };
  const std::size_t before = observers();
  {
    KeepAwakePanel panel;
    EXPECT_TRUE(panel.keepAwake().idle->isOn);
    EXPECT_EQ(observers(), before + 2);
    system().start();
    advance(0.01);
    EXPECT_TRUE(panel.screenSaver().isRunning.get());
    system().stop();
    advance(0.01);
  }
  // Its observers are never removed; what they hear now reaches no starter:
  // only the fixture's own takes an assertion.
  EXPECT_EQ(observers(), before + 2);
  system().start();
  advance(0.01);
  EXPECT_TRUE(saver_.isRunning.get());
  EXPECT_EQ(held(), std::vector<std::string>{kName});
}

}  // namespace
}  // namespace strandle
