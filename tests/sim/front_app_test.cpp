// Which app is in front, as the workspace tells the program: the program
// itself while it is active, an app brought forward by the process manager
// (the program then no longer active), and an app launching, which the
// workspace announces only once it has finished launching.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

// Checks who is in front from three sides: the workspace's front app, its notifications and the
// simulator's dump. Tests bring the program forward through its application object, and other apps
// through the simulator or the process manager's private functions, then compare what each side
// says. Launches are followed on the simulated clock, which moves only when a test advances it.
class FrontAppTest : public SimTest {
 protected:
  platform::Platform& mac() { return platform::Platform::current(); }
  void advance(double seconds) { scheduler_.advanceBy(base::Seconds(seconds)); }
};

TEST_F(FrontAppTest, TheProgramIsTheFrontAppWhileItIsActive) {
  load(R"({"apps": [{"bundle": "com.apple.TextEdit"}]})");
  advance(0.1);
  auto& workspace = mac().workspace();
  // TextEdit must be in front first, or the next check could not show that activate() changed
  // anything.
  ASSERT_EQ(workspace.frontmostApplication()->bundleIdentifier(), "com.apple.TextEdit");

  mac().application().activate(true);
  const auto front = workspace.frontmostApplication();
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->bundleIdentifier(), "com.tarnell.Morvane");
  EXPECT_EQ(front->processIdentifier(), mac().processes().currentPid());
  EXPECT_TRUE(front->isActive());
  // Looking the program up by its pid gives the very same object as asking for the front app.
  EXPECT_EQ(workspace.runningApplication(mac().processes().currentPid()), front);

  mac_->activate("com.apple.TextEdit");
  EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier(), "com.apple.TextEdit");
  // The object fetched earlier follows the app's state: it was active above and is not now,
  // without being fetched again.
  EXPECT_FALSE(front->isActive());
}

// The dump names the program while it is active, and the workspace tells
// of its activation and deactivation as of any app's.
TEST_F(FrontAppTest, TheProgramsOwnActivationIsDumpedAndAnnounced) {
  load(R"({"apps": [{"bundle": "com.apple.TextEdit"}]})");
  advance(0.1);
  std::vector<std::string> notes;
  const auto kept =
      mac().workspace().notifications().observe([&](const platform::WorkspaceNotification& n) {
        // Other notifications must be dropped here, since the mark below writes "-" for whatever
        // is not an activation.
        if (n.name != platform::wsnote::kDidActivateApplication &&
            n.name != platform::wsnote::kDidDeactivateApplication)
          return;
        notes.push_back(
            std::string(n.name == platform::wsnote::kDidActivateApplication ? "+" : "-") +
            n.application->bundleIdentifier().value_or("?"));
      });
  EXPECT_EQ(mac_->dump()["frontmost"], "com.apple.TextEdit");
  mac().application().activate(true);
  advance(0.1);
  EXPECT_EQ(mac_->dump()["frontmost"], "com.tarnell.Morvane");
  mac_->activate("com.apple.TextEdit");
  advance(0.1);
  EXPECT_EQ(mac_->dump()["frontmost"], "com.apple.TextEdit");
  // The app losing the front is announced before the one gaining it, in both directions.
  // TextEdit's first activation is absent because the observer was added after it.
  EXPECT_EQ(notes, (std::vector<std::string>{"-com.apple.TextEdit", "+com.tarnell.Morvane",
                                             "-com.tarnell.Morvane", "+com.apple.TextEdit"}));
}

TEST_F(FrontAppTest, AnAppBroughtForwardByTheProcessManagerEndsTheProgramsActivity) {
  load(R"({"apps": [{"bundle": "com.apple.TextEdit"}]})");
  advance(0.1);
  // The program has to be active first, or finding it inactive at the end would prove nothing.
  mac().application().activate(true);
  auto& symbols = mac().symbols();
  const auto forPid = symbols.lookup(platform::sym::GetProcessForPID);
  const auto setFront = symbols.lookup(platform::sym::SLPSSetFrontProcessWithOptions);
  ASSERT_TRUE(forPid && setFront);
  platform::ProcessSerialNumber psn{};
  // The process manager addresses processes by serial number, so the pid is turned into one first;
  // 0 means success in both calls.
  ASSERT_EQ((*forPid)(mac_->app("com.apple.TextEdit")->pid, &psn), 0);
  ASSERT_EQ((*setFront)(&psn, 0, 0x200), 0);

  // No time is advanced in between: the program loses its active state within the call itself.
  EXPECT_FALSE(mac().application().isActive());
  EXPECT_EQ(mac().workspace().frontmostApplication()->bundleIdentifier(), "com.apple.TextEdit");
}

TEST_F(FrontAppTest, TheWorkspaceSaysAnAppLaunchedOnlyOnceItHasFinishedLaunching) {
  load(R"({"apps": [{"bundle": "com.apple.TextEdit", "running": false}]})");
  std::vector<bool> launched;  // whether it had finished launching, for each
  const auto subscription =
      mac().workspace().notifications().observe([&](const platform::WorkspaceNotification& n) {
        // The flag is read while the notification is being delivered; read later, it would be true
        // even if the announcement had come too early.
        if (n.name == platform::wsnote::kDidLaunchApplication)
          launched.push_back(n.application->isFinishedLaunching());
      });
  const std::int32_t pid = mac_->launch("com.apple.TextEdit");
  // The two advances bracket the end of launching: nothing at 0.39 s, exactly one notification by
  // 0.41 s.
  advance(0.39);
  EXPECT_TRUE(launched.empty());
  // Already among the running apps, still launching.
  const auto app = mac().workspace().runningApplication(pid);
  ASSERT_NE(app, nullptr);
  EXPECT_FALSE(app->isFinishedLaunching());
  advance(0.02);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_TRUE(launched[0]);
}

TEST_F(FrontAppTest, AnAppRelaunchingOntoASpaceWhoseDisplayWentOpensOnOneThatExists) {
  load(R"({"displays": [{"id": 1, "spaces": [{"id": 1}]},
                        {"id": 2, "frame": [1512, 0, 1920, 1080], "spaces": [{"id": 5}]}],
           "apps": [{"bundle": "com.example.Editor", "running": false,
                     "windows": [{"title": "Draft", "frame": [1600, 100, 800, 600],
                                  "space": 5}]}]})");
  // The display goes before the launch, taking space 5 with it, so the window's recorded space no
  // longer exists when it opens.
  mac_->disconnectDisplay(2);
  mac_->launch("com.example.Editor");
  // Longer than the launch takes, so the app's window is there to be found.
  advance(0.5);
  const auto number = mac_->findWindow("com.example.Editor", "Draft");
  ASSERT_TRUE(number);
  // The window is on space 1 alone, the one space of the display that is left.
  EXPECT_EQ(mac_->windows().at(*number).spaces, std::set<std::uint64_t>{1});
}

}  // namespace
}  // namespace sim
