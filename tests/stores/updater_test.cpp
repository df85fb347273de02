// The updater against the simulated update framework: the standard
// controller made once at start, one reminder notification for an update
// the framework will not show itself, the click that checks again, and the
// version on offer.

#include "stores/updater.h"

#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "shell_fixture.h"
#include "sim/mac.h"
#include "sim/services.h"
#include "sim/updates.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Runs an Updater against a simulated Mac on virtual time, so nothing happens between steps until
// a test advances the scheduler. An offer enters through the simulated framework, the updater
// publishes its version through availableVersion, and a reminder goes to the notification center
// when the framework will not show the update itself. Clicks and the user's attention travel back
// the same way, from the center or the framework to the updater. The tests read the outcome from
// the fakes' counters and lists. The last test repeats the path through the whole program, with
// the offer coming from a scenario's timeline.
class UpdaterTest : public testing::Test {
 protected:
  void SetUp() override { boot("{}"); }
  // Also usable for a second boot in one test. The updater and the installed platform go before
  // mac_ is replaced, because the platform was built from a reference to the old Mac, which the
  // assignment destroys.
  void boot(const std::string& scenario) {
    updater_.reset();
    installed_.reset();
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(scenario));
    installed_.emplace(*mac_);
    updater_ = std::make_unique<Updater>();
  }
  // Takes things down in the reverse order of boot; the scheduler, declared first, outlives them
  // all.
  void TearDown() override {
    updater_.reset();
    installed_.reset();
    mac_.reset();
  }
  void advance(base::Seconds dt) { scheduler_.advanceBy(dt); }
  sim::SimUpdateFramework& framework() {
    return static_cast<sim::SimUpdateFramework&>(*mac_->updateFramework());
  }
  sim::SimUserNotifications& center() {
    return static_cast<sim::SimUserNotifications&>(mac_->userNotifications());
  }
  sim::SimSystemInfo& info() { return static_cast<sim::SimSystemInfo&>(mac_->systemInfo()); }
  // The focus flag decides the path: with true the framework shows the update itself, with false
  // the reminder is left to the updater. The short advance lets work queued by the offer run
  // before the caller checks anything.
  void offer(const std::string& version, bool focus) {
    framework().offer({version, version}, focus);
    advance(10ms);
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  std::unique_ptr<Updater> updater_;
};

TEST_F(UpdaterTest, StartMakesTheStandardControllerOnce) {
  EXPECT_EQ(updater_->controller(), nullptr);
  updater_->start();
  ASSERT_NE(updater_->controller(), nullptr);
  // A second start must keep the existing controller, so the count below stays at 1.
  updater_->start();
  EXPECT_EQ(framework().controllersMade, 1);
  EXPECT_TRUE(framework().started());
  EXPECT_EQ(center().delegate(), updater_.get());
}

TEST_F(UpdaterTest, ABundleWithoutIdentifierOrFeedStaysInert) {
  info().hasUpdateFeed = false;
  updater_->start();
  EXPECT_EQ(updater_->controller(), nullptr);
  // The feed is restored before the identifier is cleared, so each start lacks exactly one of the
  // two and either lack alone is shown to be enough.
  info().hasUpdateFeed = true;
  info().bundleIdentifier.clear();
  updater_->start();
  EXPECT_EQ(updater_->controller(), nullptr);
  EXPECT_EQ(framework().controllersMade, 0);
  EXPECT_EQ(center().delegate(), nullptr);
}

TEST_F(UpdaterTest, AScheduledUpdateTheFrameworkWillNotShowPostsOneReminder) {
  updater_->start();
  offer("2.1", false);
  EXPECT_EQ(updater_->availableVersion().get(), "2.1");
  ASSERT_EQ(center().delivered.size(), 1u);
  EXPECT_EQ(center().delivered[0].identifier, "update");
  EXPECT_EQ(center().delivered[0].title, "Strandle 2.1 is available");
  EXPECT_EQ(center().delivered[0].body, "Click to see what is new and install it.");
  EXPECT_EQ(center().authorizationOptions, std::vector<std::uint32_t>{4});
  EXPECT_TRUE(framework().shown.empty());
}

TEST_F(UpdaterTest, AnUpdateTheFrameworkShowsItselfPostsNothing) {
  updater_->start();
  offer("2.1", true);
  EXPECT_EQ(updater_->availableVersion().get(), "2.1");
  EXPECT_TRUE(center().posted.empty());
  EXPECT_EQ(framework().shown, std::vector<std::string>{"2.1"});
}

// Permission is asked for again at each offer rather than remembered as refused, hence two
// requests for two offers. The version is published regardless and moves on from 2.1 to 2.2.
TEST_F(UpdaterTest, RefusedNotificationsPostNothingButTheVersionIsOffered) {
  center().allowed = false;
  updater_->start();
  offer("2.1", false);
  offer("2.2", false);
  EXPECT_TRUE(center().posted.empty());
  EXPECT_EQ(center().authorizationRequests, 2);
  EXPECT_EQ(updater_->availableVersion().get(), "2.2");
}

TEST_F(UpdaterTest, ClickingTheReminderChecksForUpdates) {
  updater_->start();
  offer("2.1", false);
  EXPECT_TRUE(center().click("update"));
  advance(10ms);
  EXPECT_EQ(framework().userChecks, 1);
  EXPECT_EQ(center().clicksCompleted, 1);
}

// The updater is never started here, so there is no controller to ask for a check. The completion
// handler must still run exactly once.
TEST_F(UpdaterTest, AClickWithoutAControllerOnlyCompletes) {
  int completed = 0;
  updater_->didReceiveResponse("update", [&] { ++completed; });
  advance(10ms);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(framework().userChecks, 0);
}

TEST_F(UpdaterTest, TheUsersAttentionRemovesTheReminderAndTheEndClearsTheVersion) {
  updater_->start();
  int changes = 0;
  // Observing does not itself call back, and a repeated offer of the same version is no change:
  // two offers of 2.1 count 1, and clearing the version at the session's end makes it 2.
  auto watch = updater_->availableVersion().observe([&](const auto&) { ++changes; });
  offer("2.1", false);
  offer("2.1", false);
  EXPECT_EQ(changes, 1);
  framework().userAttention();
  EXPECT_TRUE(center().delivered.empty());
  framework().finishSession();
  EXPECT_EQ(updater_->availableVersion().get(), std::nullopt);
  EXPECT_EQ(changes, 2);
}

TEST_F(UpdaterTest, AReminderArrivingInFrontIsShownAsBannerAndInTheList) {
  std::optional<std::uint32_t> options;
  updater_->willPresent({"update", "t", "b"}, [&](std::uint32_t o) { options = o; });
  advance(10ms);
  // 0x18 is two bits together, 0x08 for the list and 0x10 for the banner.
  EXPECT_EQ(options, 0x18u);
}

// The whole program: a scenario makes an update available after start.
class UpdaterScenarioTest : public ShellTest {};

// The offer is due one second into the timeline, so advancing two seconds passes it with time left
// for the notification to be delivered.
TEST_F(UpdaterScenarioTest, AnUpdateFoundAfterStartIsAnnouncedOnce) {
  boot(R"({"timeline": [{"at": 1.0, "do": "offerUpdate", "version": "3.0"}]})");
  launch();
  mac().scheduleTimeline();
  advance(2s);
  const auto dump = mac().dump();
  ASSERT_EQ(dump["notifications"].size(), 1u);
  EXPECT_EQ(dump["notifications"][0]["identifier"], "update");
  EXPECT_EQ(dump["notifications"][0]["title"], "Strandle 3.0 is available");
  EXPECT_EQ(controller().updater().availableVersion().get(), "3.0");
  EXPECT_EQ(dump["updates"]["onOffer"], "3.0");
}

}  // namespace
}  // namespace strandle
