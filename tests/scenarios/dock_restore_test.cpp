// Whole runs in which the user's Dock must come back as it was: a pin edit
// just before quitting, a quit while the Dock restarts after a pin write, a
// switch to the system Dock during that restart; and a Dock list whose
// tiles the bar does not understand, edited on the bar. Each is checked in
// the preference files the run leaves in the home folder.

#include <algorithm>
#include <fstream>
#include <iterator>

#include "dock/dock_preferences.h"
#include "dock/dock_profile.h"
#include "scenario_fixture.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;
using platform::PlistValue;

class DockRestoreRunTest : public ScenarioRunTest {
 protected:
  std::optional<PlistValue> dockPreference(const std::string& key) {
    return preference(path("home"), "com.apple.dock", key);
  }
  std::vector<std::string> pinnedApps() {
    const auto tiles = dockPreference("persistent-apps");
    return DockPreferences::identifiers(DockPreferences::tiles(tiles ? &*tiles : nullptr));
  }
  void expectUsersLeftDock(const std::string& desk) {
    EXPECT_EQ(dockPreference("orientation"), PlistValue("left")) << desk;
    EXPECT_EQ(dockPreference("autohide"), PlistValue(true)) << desk;
    EXPECT_EQ(dockPreference("magnification"), PlistValue(true)) << desk;
    EXPECT_EQ(dockPreference("tilesize"), PlistValue(71.75)) << desk;
    EXPECT_FALSE(preference(path("home"), "com.tarnell.Morvane", "savedDockProfile")) << desk;
    EXPECT_FALSE(
        fs::exists(path("home") + "/Library/Application Support/Morvane/savedDockProfile.json"))
        << desk;
  }
  // Where `key` of the Dock's domain was first written after the quit; -1 if not.
  static long writtenAt(const nlohmann::json& afterQuit, const std::string& key) {
    const auto& writes = afterQuit["preferencesWritten"];
    for (std::size_t i = 0; i < writes.size(); ++i)
      if (writes[i][0] == "com.apple.dock" && writes[i][1] == key) return static_cast<long>(i);
    return -1;
  }
};

TEST_F(DockRestoreRunTest, PinEditJustBeforeQuittingLeavesTheUsersDockAndThePin) {
  const auto o = run({"--scenario", scenario("dock_pin_then_quit.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  expectUsersLeftDock("dock_pin_then_quit");
  EXPECT_EQ(pinnedApps(), (std::vector<std::string>{"com.apple.Safari", "com.apple.finder"}));
  // The settings went back before the pins restarted the Dock.
  const auto after = readJSON(path("state.json"))["afterQuit"];
  EXPECT_TRUE(after["dockSettled"].get<bool>());
  ASSERT_GE(writtenAt(after, "persistent-apps"), 0);
  EXPECT_LT(writtenAt(after, "orientation"), writtenAt(after, "persistent-apps"));
  EXPECT_EQ(after["dock"]["orientation"], 3);
}

TEST_F(DockRestoreRunTest, QuitWhileTheDockRestartsWaitsForIt) {
  const auto o = run({"--scenario", scenario("dock_restart_at_quit.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  expectUsersLeftDock("dock_restart_at_quit");
  EXPECT_EQ(pinnedApps(), (std::vector<std::string>{"com.apple.Safari", "com.apple.finder"}));
  // The pins were written before the quit and the Dock came back after it.
  const auto dump = readJSON(path("state.json"));
  EXPECT_EQ(writtenAt(dump["afterQuit"], "persistent-apps"), -1);
  EXPECT_EQ(dump["afterQuit"]["dock"]["restarts"], dump["dock"]["restarts"].get<int>() + 1);
  EXPECT_EQ(dump["afterQuit"]["dock"]["orientation"], 3);
  EXPECT_EQ(dump["afterQuit"]["dock"]["autoHide"], true);
}

TEST_F(DockRestoreRunTest, SwitchToTheSystemDockWhileItRestartsWaitsForIt) {
  const auto o = run({"--scenario", scenario("dock_pin_then_switch.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  expectUsersLeftDock("dock_pin_then_switch");
  const auto dump = readJSON(path("state.json"));
  EXPECT_EQ(dump["mode"], "systemDock");
  EXPECT_EQ(dump["dock"]["restarts"], 1);
  EXPECT_EQ(dump["dock"]["orientation"], 3);
  EXPECT_EQ(dump["dock"]["magnification"], true);
  EXPECT_EQ(pinnedApps(), (std::vector<std::string>{"com.apple.Safari", "com.apple.finder"}));
}

TEST_F(DockRestoreRunTest, TilesTheBarDoesNotUnderstandAndTheFinderSurviveEdits) {
  const auto o = run({"--scenario", scenario("dock_list_kept.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto tiles = dockPreference("persistent-apps");
  ASSERT_TRUE(tiles && tiles->array());
  const auto& list = *tiles->array();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(DockPreferences::bundleIdentifier(list[0]), "com.apple.finder");
  EXPECT_EQ(
      list[1],
      (PlistValue(platform::PlistDict{
          {"GUID", 7},
          {"tile-data", platform::PlistDict{{"bundle-identifier", ""}, {"file-label", "Old Tool"}}},
          {"tile-type", "file-tile"}})));
  EXPECT_EQ(DockPreferences::bundleIdentifier(list[2]), "com.apple.Safari");
  EXPECT_EQ(DockPreferences::bundleIdentifier(list[3]), "com.apple.mail");
  // Keep in Dock was offered on the Finder's tile and changed nothing: one
  // restart, for the pin.
  const auto dump = readJSON(path("state.json"));
  const auto& menus = dump["menusShown"];
  EXPECT_TRUE(std::any_of(menus.begin(), menus.end(), [](const nlohmann::json& m) {
    return std::find(m.begin(), m.end(), "Options") != m.end();
  })) << menus;
  EXPECT_EQ(dump["afterQuit"]["dock"]["restarts"], 1);
}

// A quit at any moment of a start held by hidden apps that answer slowly,
// and "Use Strandle" with a quit at once: the run ends with the user's Dock
// stored as it was, and nothing of a cancelled fitting reaches it later.
TEST_F(DockRestoreRunTest, QuitAtAnyMomentOfAHeldStartLeavesTheUsersDock) {
  nlohmann::json desk = readJSON(scenario("slow_apps_start.json"));
  ASSERT_TRUE(desk.is_object());
  for (const double at : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5}) {
    SCOPED_TRACE(at);
    fs::remove_all(path("home"));
    desk["timeline"] = nlohmann::json::array({{{"at", at}, {"do", "quit"}}});
    std::ofstream(path("desk.json"), std::ios::trunc) << desk.dump();
    const auto o = run(
        {"--scenario", path("desk.json"), "--home", path("home"), "--dump", path("state.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    expectUsersLeftDock("slow_apps_start");
    const auto after = readJSON(path("state.json"))["afterQuit"];
    EXPECT_TRUE(after["dockSettled"].get<bool>());
    EXPECT_EQ(after["dock"]["tilePixels"], 71.75);
  }
  const auto o = run({"--scenario", scenario("use_strandle_and_quit.json"), "--home",
                      path("home-use"), "--dump", path("state-use.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  EXPECT_EQ(preference(path("home-use"), "com.apple.dock", "tilesize"), PlistValue(71.75));
  EXPECT_EQ(preference(path("home-use"), "com.apple.dock", "orientation"), PlistValue("left"));
  EXPECT_EQ(readJSON(path("state-use.json"))["afterQuit"]["dock"]["tilePixels"], 71.75);
}

// Two sessions on one home. The first starts on a Dock whose domain holds a
// setting in a form of its own (or with a profile saved at 1 px) and quits;
// the Dock reads each form as one of its own settings, so the profile it
// gave back is forgotten. The user then makes the tiles 64 px, and the
// second session's quit gives 64 px back, not the first session's size.
// A Dock whose preferences cannot be read keeps the profile.
TEST_F(DockRestoreRunTest, SettingsStoredInOtherFormsDoNotKeepAnOldProfile) {
  const struct Case {
    const char* name;
    nlohmann::json desk;
    bool profileAtOnePixel = false;
    bool kept = false;
  } cases[] = {
      {"tilesize 10", {{"defaults", {{"com.apple.dock", {{"tilesize", 10}}}}}}},
      {"tilesize 0", {{"defaults", {{"com.apple.dock", {{"tilesize", 0}}}}}}},
      {"tilesize 1", {{"defaults", {{"com.apple.dock", {{"tilesize", 1}}}}}}},
      {"tilesize -3", {{"defaults", {{"com.apple.dock", {{"tilesize", -3}}}}}}},
      {"tilesize 15", {{"defaults", {{"com.apple.dock", {{"tilesize", 15}}}}}}},
      {"magnification text 0", {{"defaults", {{"com.apple.dock", {{"magnification", "0"}}}}}}},
      {"autohide text 0", {{"defaults", {{"com.apple.dock", {{"autohide", "0"}}}}}}},
      {"autohide text yes and a space",
       {{"defaults", {{"com.apple.dock", {{"autohide", "yes "}}}}}}},
      {"orientation Left", {{"defaults", {{"com.apple.dock", {{"orientation", "Left"}}}}}}},
      {"orientation top", {{"defaults", {{"com.apple.dock", {{"orientation", "top"}}}}}}},
      {"orientation 2", {{"defaults", {{"com.apple.dock", {{"orientation", 2}}}}}}},
      {"profile saved at 1 px", nlohmann::json::object(), true},
      {"unreadable Dock preferences",
       {{"files",
         {{"Library/Preferences/com.apple.dock.plist", {{"text", "not a property list"}}}}}},
       false,
       true},
  };
  const std::string ownPreferences =
      path("home") + "/Library/Preferences/com.tarnell.Morvane.plist";
  const std::string dockPreferences = path("home") + "/Library/Preferences/com.apple.dock.plist";
  const auto session = [&](nlohmann::json desk, const std::string& name) {
    desk["timeline"] = nlohmann::json::array({{{"at", 4.0}, {"do", "quit"}}});
    desk["run"] = 10;
    std::ofstream(path("desk.json"), std::ios::trunc) << desk.dump();
    fs::remove(path("run.log"));
    const auto o = run({"--scenario", path("desk.json"), "--home", path("home"), "--dump",
                        path(name + ".json"), "--log", path("run.log")});
    EXPECT_EQ(o.status, kExitCompleted) << o.err;
    std::ifstream log(path("run.log"));
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path("home"));
    if (c.profileAtOnePixel) {
      // Left by an earlier run that ended without quitting.
      const auto json =
          DockProfile{dockTileScale(1), false, DockProfile::kBottom, 1, false}.toJSON();
      ASSERT_TRUE(json);
      fs::create_directories(fs::path(ownPreferences).parent_path());
      ASSERT_TRUE(platform::writePlistFile(
          ownPreferences, platform::PlistDict{{"savedDockProfile",
                                               platform::PlistData(json->begin(), json->end())}}));
    }

    const std::string firstLog = session(c.desk, "first");
    if (c.kept) {
      EXPECT_TRUE(preference(path("home"), "com.tarnell.Morvane", "savedDockProfile"));
      EXPECT_NE(firstLog.find("they stay saved"), std::string::npos) << firstLog;
      continue;
    }
    EXPECT_FALSE(preference(path("home"), "com.tarnell.Morvane", "savedDockProfile"));
    EXPECT_EQ(firstLog.find("they stay saved"), std::string::npos) << firstLog;

    // The user makes the Dock's tiles 64 px; the Dock stores them.
    auto dockValues = platform::readPlistFile(dockPreferences);
    ASSERT_TRUE(dockValues && dockValues->dict());
    platform::PlistDict values = *dockValues->dict();
    values["tilesize"] = 64.0;
    ASSERT_TRUE(platform::writePlistFile(dockPreferences, platform::PlistValue(values)));

    const std::string secondLog = session(nlohmann::json::object(), "second");
    EXPECT_EQ(dockPreference("tilesize"), PlistValue(64.0));
    EXPECT_EQ(readJSON(path("second.json"))["afterQuit"]["dock"]["tilePixels"], 64.0);
    EXPECT_FALSE(preference(path("home"), "com.tarnell.Morvane", "savedDockProfile"));
    EXPECT_EQ(secondLog.find("they stay saved"), std::string::npos) << secondLog;
  }
}

// The Dock's preferences file is not a property list: the Dock takes the
// settings back while it runs but cannot store them, so the saved profile
// stays for the next start, and the log says so.
TEST_F(DockRestoreRunTest, BrokenDockPreferencesLeaveTheProfileSaved) {
  const auto o = run({"--scenario", scenario("dock_preferences_broken.json"), "--home",
                      path("home"), "--log", path("run.log")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  EXPECT_TRUE(preference(path("home"), "com.tarnell.Morvane", "savedDockProfile"));
  EXPECT_TRUE(
      fs::exists(path("home") + "/Library/Application Support/Morvane/savedDockProfile.json"));
  std::ifstream log(path("run.log"));
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("its preferences do not hold them"), std::string::npos) << text;
}

}  // namespace
}  // namespace strandle
