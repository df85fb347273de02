// The application shell on the simulated Mac: the two modes, the hand-over
// of the system Dock's settings and their return, the status item, the
// permissions check, reopening and quitting.

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "app/permissions_window.h"
#include "bar/bar_controller.h"
#include "dock/dock_profile.h"
#include "model/dock_store.h"
#include "platform/accessibility.h"
#include "platform/menus.h"
#include "platform/plist.h"
#include "platform/private_functions.h"
#include "platform/status_bar.h"
#include "shell_fixture.h"
#include "stores/bar_settings.h"
#include "ui/window.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// A Dock on the left that hides itself and magnifies, as the user keeps it.
constexpr const char* kLeftDock =
    R"({"dock": {"orientation": 3, "pinning": 1, "autoHide": true, "magnification": true,
                 "tileSize": 0.5}})";

class AppControllerTest : public ShellTest {
 protected:
  const sim::DockState& dock() { return mac().dockState(); }
  // Empty when the Dock has no strip recorded for the display, so a test asserts that there is one
  // before it reads the number.
  std::optional<double> strip(std::uint32_t display = 1) {
    const auto it = dock().strips.find(display);
    if (it == dock().strips.end()) return std::nullopt;
    return it->second;
  }
  // A missing status item and one without a menu both give an empty list, so a match with a list
  // of titles also proves that the item is there.
  std::vector<std::string> statusMenu() {
    const auto& item = controller().statusItem();
    if (!item || !item->menu()) return {};
    return item->menu()->titles();
  }
  // Runs the action of the first item with this title. A failed assertion leaves only this helper;
  // the calling test goes on, and its later checks may fail as well.
  void chooseStatusMenuItem(const std::string& title) {
    ASSERT_TRUE(controller().statusItem());
    for (const auto& item : controller().statusItem()->menu()->items)
      if (item.title == title) return item.action();
    FAIL() << "no item " << title;
  }
  void expectUsersLeftDock() {
    EXPECT_EQ(dock().orientation, 3);
    EXPECT_EQ(dock().pinning, 1);
    EXPECT_TRUE(dock().autoHide);
    EXPECT_TRUE(dock().magnification);
    // The scenario's tile size of 0.5 reads back as 0.5 * 112 + 15.75 = 71.75, so 71.25 to 72.25
    // passes.
    EXPECT_NEAR(dock().tileSize, 0.5 * 112 + 15.75, 0.5);
  }
};

TEST_F(AppControllerTest, FirstLaunchTakesTheDockAndQuittingGivesItBack) {
  boot(kLeftDock);
  launch();

  EXPECT_EQ(controller().mode(), BarMode::morvane);
  EXPECT_EQ(defaults().string("mode"), "morvane");
  const auto saved = BarSettings::savedDockProfile();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->orientation, 3);
  EXPECT_TRUE(saved->autoHide);
  EXPECT_TRUE(saved->magnification);
  EXPECT_NEAR(saved->tileSize, 0.5, 0.01);
  // The live Dock has changed by now while the profile above still holds orientation 3: the
  // settings are saved before they are overwritten. Pinning is 1 on both sides.
  EXPECT_EQ(dock().orientation, 2);
  EXPECT_EQ(dock().pinning, 1);
  EXPECT_FALSE(dock().autoHide);
  EXPECT_FALSE(dock().magnification);
  EXPECT_FALSE(controller().statusItem());
  EXPECT_FALSE(controller().store().barFrames.empty());

  // The fitting runs over time after the launch; its strip and its stored size are read only once
  // four seconds have let it finish.
  advance(4s);
  ASSERT_TRUE(strip());
  EXPECT_GT(*strip(), 34);
  EXPECT_LE(*strip(), 36);
  ASSERT_TRUE(BarSettings::syncedTileSize());
  // 0.25 / 112 is about 0.0022, so the tolerance of 0.01 admits stored sizes up to about 0.0122.
  EXPECT_NEAR(*BarSettings::syncedTileSize(), 0.25 / 112, 0.01);
  EXPECT_TRUE(controller().fitting()->isFinished());

  quit();
  // The tile size has to come back from the saved profile, since the fitting has changed the
  // Dock's own in the meantime.
  expectUsersLeftDock();
  EXPECT_FALSE(defaults().object("savedDockProfile"));
}

TEST_F(AppControllerTest, RunThatEndsWithoutQuittingLeavesTheProfileForTheNextRun) {
  std::string pattern = (std::filesystem::temp_directory_path() / "strandle-app-XXXXXX").string();
  // mkdtemp fills in the X's of `pattern` in place, so `home` must be copied from it afterwards.
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const std::string home = pattern;
  {
    // The first run takes the Dock and ends without its termination steps.
    base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
    // Both runs are given the same home directory, which is what carries the preferences from the
    // first simulated Mac to the second.
    sim::SimulatedMac firstMac(sim::Scenario::parse(kLeftDock), {home});
    platform::ScopedPlatform installed(firstMac);
    MorvaneApp first;
    first.delegate().applicationDidFinishLaunching();
    scheduler.advanceBy(4s);
  }
  boot("{}", {home});
  EXPECT_EQ(dock().orientation, 2);
  launch();
  ASSERT_TRUE(BarSettings::savedDockProfile());
  // The Dock already stood at orientation 2 before this launch, so a profile taken from it now
  // would say 2. The 3 shows that the first run's profile was kept.
  EXPECT_EQ(BarSettings::savedDockProfile()->orientation, 3);
  quit();
  expectUsersLeftDock();

  // Reads the file itself and not the running program's defaults: quitting removes the saved
  // profile from disk but leaves the mode and the synced tile size.
  const auto stored =
      platform::readPlistFile(home + "/Library/Preferences/com.tarnell.Morvane.plist");
  ASSERT_TRUE(stored && stored->dict());
  EXPECT_FALSE(stored->find("savedDockProfile"));
  EXPECT_EQ(stored->find("mode")->string(), "morvane");
  EXPECT_TRUE(stored->find("syncedTileSize"));
  // Called by hand so that the fixture lets go of its simulated Mac before the home directory is
  // deleted. GoogleTest calls it again after the body, so it has to bear a second call.
  TearDown();
  std::filesystem::remove_all(home);
}

TEST_F(AppControllerTest, StartingInSystemDockModeOffersTheStatusItem) {
  boot(R"({"defaults": {"com.tarnell.Morvane": {"mode": "systemDock"}}})");
  launch();

  EXPECT_EQ(controller().mode(), BarMode::systemDock);
  // The bars' controller exists in this mode too; it just shows nothing and has published no
  // frames.
  EXPECT_TRUE(controller().hasBars());
  EXPECT_FALSE(controller().bars().isShown);
  EXPECT_TRUE(controller().store().barFrames.empty());
  EXPECT_EQ(statusMenu(), (std::vector<std::string>{"Use Strandle", "-", "Quit Strandle"}));
  EXPECT_EQ(controller().statusItem()->symbol(), "dock.rectangle");
  EXPECT_FALSE(defaults().object("savedDockProfile"));

  chooseStatusMenuItem("Use Strandle");
  EXPECT_EQ(controller().mode(), BarMode::morvane);
  EXPECT_FALSE(controller().statusItem());
  EXPECT_TRUE(controller().bars().isShown);
  EXPECT_FALSE(controller().store().barFrames.empty());
  // Taking the Dock from the menu saves its settings just as a launch in the other mode does;
  // until then there was no profile.
  EXPECT_TRUE(BarSettings::savedDockProfile());
}

TEST_F(AppControllerTest, SwitchingToTheSystemDockRestoresAndSwitchingBackSavesAgain) {
  boot(kLeftDock);
  launch();
  advance(4s);

  controller().useSystemDock();
  EXPECT_EQ(defaults().string("mode"), "systemDock");
  expectUsersLeftDock();
  // The profile has to go once it is restored: a launch keeps one it finds, and a stale profile
  // could hide the change the user makes next.
  EXPECT_FALSE(defaults().object("savedDockProfile"));
  EXPECT_TRUE(controller().statusItem());

  // The user moves the Dock while the program stays out of its way.
  mac().setDock(nlohmann::json{{"orientation", 4}}, "test");
  advance(1s);
  controller().useMorvane();
  const auto saved = BarSettings::savedDockProfile();
  ASSERT_TRUE(saved);
  // The 4 is the user's later choice, not the 3 saved at launch, so each switch back reads the
  // Dock afresh.
  EXPECT_EQ(saved->orientation, 4);
  EXPECT_EQ(dock().orientation, 2);
}

TEST_F(AppControllerTest, ProfileLeftByACrashSurvivesAndIsRestoredAtQuit) {
  boot(kLeftDock);
  // Tile size, auto-hide, orientation, pinning and magnification, in that order. Orientation,
  // pinning and auto-hide differ from `kLeftDock`, so the checks after quitting can tell this
  // profile from one taken at launch.
  const DockProfile leftBehind{0.3f, false, 4, 0, true};
  BarSettings::setSavedDockProfile(leftBehind);
  launch();
  EXPECT_EQ(BarSettings::savedDockProfile(), leftBehind);

  quit();
  EXPECT_EQ(dock().orientation, 4);
  EXPECT_EQ(dock().pinning, 0);
  EXPECT_FALSE(dock().autoHide);
  EXPECT_TRUE(dock().magnification);
  EXPECT_FALSE(defaults().object("savedDockProfile"));
}

TEST_F(AppControllerTest, SavedProfileThatDoesNotDecodeIsReplaced) {
  boot(kLeftDock);
  const std::string noPinning =
      R"({"tileSize":0.3,"autoHide":false,"orientation":4,"magnification":true})";
  // Stored as raw bytes of JSON, the form in which the profile is decoded. Without the pinning key
  // decoding fails, though the other four values are there.
  defaults().set("savedDockProfile", platform::PlistData(noPinning.begin(), noPinning.end()));
  launch();
  const auto saved = BarSettings::savedDockProfile();
  ASSERT_TRUE(saved);
  // Orientation 3 comes from the live Dock; 4 would mean that part of the broken profile had been
  // used.
  EXPECT_EQ(saved->orientation, 3);

  controller().useSystemDock();
  expectUsersLeftDock();
}

TEST_F(AppControllerTest, ProfileThatCannotBeStoredLeavesTheDockAsItIs) {
  boot(kLeftDock);
  // A tile size that no JSON can hold: the profile cannot be saved.
  mac().symbols().provide(platform::sym::CoreDockGetTileSize,
                          std::function<float()>([] { return std::nanf(""); }));
  // The getter has to be replaced before this, because the launch is when the profile is read and
  // saved.
  launch();
  advance(4s);

  EXPECT_FALSE(defaults().object("savedDockProfile"));
  EXPECT_EQ(dock().orientation, 3);
  EXPECT_TRUE(dock().autoHide);
  EXPECT_TRUE(dock().magnification);
  EXPECT_NEAR(dock().tileSize, 0.5 * 112 + 15.75, 0.5);
  // No fitting is even created here, unlike after a cancelled one, whose object stays. The bars
  // are still built: only the changes to the Dock depend on a saved profile.
  EXPECT_FALSE(controller().fitting());
  EXPECT_FALSE(BarSettings::syncedTileSize());
  EXPECT_TRUE(controller().bars().isShown);
  EXPECT_FALSE(controller().store().barFrames.empty());
}

TEST_F(AppControllerTest, MissingGetterLeavesTheDockAloneAndStillBuildsTheBars) {
  boot(R"({"dock": {"orientation": 3, "missing": ["CoreDockGetAutoHideEnabled"]}})");
  launch();
  advance(4s);

  EXPECT_FALSE(defaults().object("savedDockProfile"));
  EXPECT_EQ(dock().orientation, 3);
  EXPECT_FALSE(controller().fitting());
  EXPECT_FALSE(controller().store().barFrames.empty());
  // With no profile saved, quitting has nothing to restore and must leave the orientation alone.
  quit();
  EXPECT_EQ(dock().orientation, 3);
}

TEST_F(AppControllerTest, SwitchingAwayCancelsTheFittingBeforeItStoresItsSize) {
  boot(kLeftDock);
  launch();
  // Long enough for the fitting to start but not to end; the four seconds after the switch would
  // have let it finish and store a size.
  advance(0.3s);
  controller().useSystemDock();
  advance(4s);
  ASSERT_TRUE(controller().fitting());
  // A cancelled fitting also reports that it is finished, so only the missing synced size below
  // tells it from one that ran to its end.
  EXPECT_TRUE(controller().fitting()->isFinished());
  EXPECT_FALSE(BarSettings::syncedTileSize());
  expectUsersLeftDock();
}

TEST_F(AppControllerTest, QuittingInSystemDockModeWritesOnlyThePendingPins) {
  boot(R"({"dock": {"orientation": 3, "persistent-apps": ["com.apple.finder"]},
           "apps": [{"bundle": "com.example.Editor", "name": "Editor",
                     "path": "/Applications/Editor.app", "running": false}],
           "defaults": {"com.tarnell.Morvane": {"mode": "systemDock"}}})");
  launch();
  // The order differs from the Dock's, which holds only the Finder, so the final comparison checks
  // both the added app and its place.
  controller().store().pinnedIDs = {"com.example.Editor", "com.apple.finder"};
  // Stands for a write still waiting its turn. The task only sleeps and writes nothing itself, so
  // pins that reach the Dock must come from the quitting steps.
  controller().store().pinnedWrite =
      base::runOnMain([]() -> base::Task<void> { co_await base::sleep(10s); }());
  const int restarts = dock().restarts;

  quit();
  EXPECT_FALSE(controller().store().pinnedWrite);
  advance(2s);
  // Exactly one restart, for the pins; the orientation below is still the user's, as nothing was
  // taken over in this mode.
  EXPECT_EQ(dock().restarts, restarts + 1);
  EXPECT_EQ(dock().orientation, 3);
  EXPECT_EQ(dock().persistentApps,
            (std::vector<std::string>{"com.example.Editor", "com.apple.finder"}));
}

TEST_F(AppControllerTest, PermissionsWindowIsShownWhenAPermissionIsMissing) {
  struct Case {
    const char* permissions;
    int shown;
  } cases[] = {
      {R"({"accessibility": true, "screenRecording": true})", 0},
      {R"({"accessibility": false, "screenRecording": true})", 1},
      {R"({"accessibility": true, "screenRecording": false})", 1},
  };
  for (const Case& c : cases) {
    // The screen-recording answer is kept for a second within one process
    // (and the open window re-checks it every second).
    if (mac_) {
      controller().permissions().close();
      advance(2s);
    }
    // Each case needs a fresh simulated Mac, so the previous one is torn down within the same
    // test; on the first pass there is none yet.
    TearDown();
    boot(std::string(R"({"permissions": )") + c.permissions + "}");
    launch();
    const ui::Window* window = controller().permissions().window();
    // No window at all and a window that is not visible both count as 0.
    EXPECT_EQ(window && window->isVisible() ? 1 : 0, c.shown) << c.permissions;
  }
}

TEST_F(AppControllerTest, ReopeningBringsTheBarsBackOnlyFromSystemDockMode) {
  boot(R"({"defaults": {"com.tarnell.Morvane": {"mode": "systemDock"}}})");
  launch();
  EXPECT_FALSE(app_->delegate().applicationShouldHandleReopen(false));
  EXPECT_EQ(controller().mode(), BarMode::morvane);
  const auto saved = BarSettings::savedDockProfile();

  EXPECT_FALSE(app_->delegate().applicationShouldHandleReopen(true));
  EXPECT_EQ(controller().mode(), BarMode::morvane);
  // Kept from the first reopening: the second finds the program already holding the Dock and must
  // not replace the user's settings with its own.
  EXPECT_EQ(BarSettings::savedDockProfile(), saved);
}

TEST_F(AppControllerTest, QuitFromTheStatusItemRunsTheTerminationStepsOnce) {
  boot(R"({"defaults": {"com.tarnell.Morvane": {"mode": "systemDock"}}})");
  launch();
  // The pending write makes the termination steps visible: they write the pins and restart the
  // Dock, and the count must rise by one, not two.
  controller().store().pinnedWrite =
      base::runOnMain([]() -> base::Task<void> { co_await base::sleep(10s); }());
  const int restarts = dock().restarts;

  chooseStatusMenuItem("Quit Strandle");
  advance(1s);
  EXPECT_TRUE(platform::Platform::current().application().isTerminating());
  EXPECT_EQ(dock().restarts, restarts + 1);
}

TEST_F(AppControllerTest, AppThatDoesNotAnswerHoldsAMessageForHalfASecond) {
  boot(R"({"apps": [{"bundle": "com.example.Hung", "name": "Hung",
                     "path": "/Applications/Hung.app", "responds": false}]})");
  launch();
  auto& ax = platform::Platform::current().accessibility();
  const base::Instant before = base::continuousNow();
  const auto result =
      ax.copyAttributeValue(ax.createApplication(mac().app("com.example.Hung")->pid), "AXWindows");
  EXPECT_EQ(result.error, platform::AXError::cannotComplete);
  // The test never advances the clock itself, so the half second passes inside the call.
  EXPECT_NEAR((base::continuousNow() - before).count(), 0.5, 0.01);
}

TEST_F(AppControllerTest, StyleChangedInSystemDockModeIsStored) {
  boot(R"({"system": {"version": "26.0"},
           "defaults": {"com.tarnell.Morvane": {"mode": "systemDock"}}})");
  launch();
  controller().setStyle(BarStyle::bar);
  controller().setGlass(GlassKind::regular);
  EXPECT_EQ(defaults().string("style"), "bar");
  EXPECT_EQ(defaults().string("glass"), "regular");
  // Both choices reach the defaults at once, yet changing them must not bring up bars while the
  // system Dock is in use.
  EXPECT_TRUE(controller().store().barFrames.empty());
}

}  // namespace
}  // namespace strandle
