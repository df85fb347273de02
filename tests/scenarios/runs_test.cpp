// Whole runs of strandle on scripted desks: the built-in desk, the hand-over
// of the system Dock and its return on quit, a run that ends without quitting
// and the run after it, the status item's menu, and what the run writes.

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "scenario_fixture.h"
#include "ui/bitmap.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

TEST_F(ScenarioRunTest, DefaultDeskRunsToTheEndAndWritesItsFiles) {
  Outcome o;
  {
    InFolder in(folder_);
    o = run({});
  }
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const fs::path out = folder_ / "strandle-out";
  const auto dump = readJSON((out / "state.json").string());
  EXPECT_EQ(dump["mode"], "morvane");
  EXPECT_DOUBLE_EQ(dump["time"].get<double>(), 20.0);  // the quit at 20 s ends the run
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  for (const char* key : {"bars", "statusItem", "panels", "windows", "dock", "frontmost",
                          "menusShown", "alertsShown", "processesRun", "home", "spaces"})
    EXPECT_TRUE(dump.contains(key)) << key;
  // Taken before the termination steps: the Dock as Strandle keeps it under the bars.
  EXPECT_EQ(dump["dock"]["orientation"], 2);
  EXPECT_EQ(dump["dock"]["autoHide"], false);
  EXPECT_EQ(dump["frontmost"], "com.apple.Music");
  // A bar on each display, with the program's sections and tools.
  ASSERT_EQ(dump["bars"].size(), 2u);
  EXPECT_EQ(dump["bars"][0]["display"], 1);
  EXPECT_EQ(dump["bars"][1]["display"], 2);
  const auto& pinned = dump["bars"][0]["sections"]["pinned"];
  EXPECT_NE(std::find(pinned.begin(), pinned.end(), "com.apple.Safari"), pinned.end()) << pinned;
  const auto& tools = dump["bars"][0]["tools"];
  EXPECT_NE(std::find(tools.begin(), tools.end(), "settings"), tools.end()) << tools;

  // One picture per display, at the display's scale.
  const auto first = ui::Bitmap::readPNG((out / "display-1.png").string());
  const auto second = ui::Bitmap::readPNG((out / "display-2.png").string());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->pixelWidth(), 3024);
  EXPECT_EQ(first->pixelHeight(), 1964);
  EXPECT_EQ(second->pixelWidth(), 1920);
  EXPECT_EQ(second->pixelHeight(), 1080);

  // The home as the run left it: the user's Dock is back on the left, hiding itself.
  const std::string home = (out / "home").string();
  EXPECT_EQ(preference(home, "com.apple.dock", "orientation"), platform::PlistValue("left"));
  EXPECT_EQ(preference(home, "com.apple.dock", "autohide"), platform::PlistValue(true));
  EXPECT_FALSE(preference(home, "com.tarnell.Morvane", "savedDockProfile"));
  EXPECT_TRUE(fs::exists(home + "/Downloads/report.pdf"));

  EXPECT_NE(o.out.find("strandle-out/state.json"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("mode: morvane"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Dock after quitting: left"), std::string::npos) << o.out;
}

TEST_F(ScenarioRunTest, QuitTakesTheDumpBeforeTheDockIsPutBack) {
  const auto o = run({"--scenario", scenario("left_dock_quit.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_DOUBLE_EQ(dump["time"].get<double>(), 2.0);
  EXPECT_EQ(dump["mode"], "morvane");
  EXPECT_EQ(dump["dock"]["orientation"], 2);
  EXPECT_EQ(dump["dock"]["magnification"], false);
  ASSERT_EQ(dump["windows"].size(), 1u);
  EXPECT_EQ(dump["windows"][0]["hidden"], true);
  EXPECT_EQ(dump["home"], fs::absolute(path("home")).lexically_normal().string());

  // The termination steps ran after the dump.
  EXPECT_EQ(preference(path("home"), "com.apple.dock", "orientation"),
            platform::PlistValue("left"));
  EXPECT_EQ(preference(path("home"), "com.apple.dock", "autohide"), platform::PlistValue(true));
  EXPECT_EQ(preference(path("home"), "com.tarnell.Morvane", "mode"),
            platform::PlistValue("morvane"));
  EXPECT_FALSE(preference(path("home"), "com.tarnell.Morvane", "savedDockProfile"));
}

TEST_F(ScenarioRunTest, ARunThatEndsWithoutQuittingIsPickedUpByTheNext) {
  const auto first = run({"--scenario", scenario("left_dock_no_quit.json"), "--home", path("home"),
                          "--dump", path("first.json")});
  ASSERT_EQ(first.status, kExitCompleted) << first.err;
  // Left as after a crash: the Dock under the bars, the user's settings still saved.
  EXPECT_EQ(preference(path("home"), "com.apple.dock", "orientation"),
            platform::PlistValue("bottom"));
  EXPECT_TRUE(preference(path("home"), "com.tarnell.Morvane", "savedDockProfile"));
  EXPECT_NE(first.out.find("still running"), std::string::npos) << first.out;

  // The next run on that home finds the saved settings and puts them back on quit.
  const auto second = run({"--scenario", scenario("left_dock_quit.json"), "--home", path("home"),
                           "--dump", path("second.json")});
  ASSERT_EQ(second.status, kExitCompleted) << second.err;
  EXPECT_EQ(preference(path("home"), "com.apple.dock", "orientation"),
            platform::PlistValue("left"));
  EXPECT_EQ(preference(path("home"), "com.apple.dock", "autohide"), platform::PlistValue(true));
  EXPECT_FALSE(preference(path("home"), "com.tarnell.Morvane", "savedDockProfile"));
}

TEST_F(ScenarioRunTest, StartingInTheSystemDockModeOffersTheStatusMenu) {
  const auto o = run({"--scenario", scenario("system_dock_mode.json"), "--run", "0.5", "--dump",
                      path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_EQ(dump["mode"], "systemDock");
  const nlohmann::json menu = {"Use Strandle", "-", "Quit Strandle"};
  EXPECT_EQ(dump["statusItem"]["menu"], menu);
  EXPECT_EQ(dump["dock"]["orientation"], 3);  // the system Dock as the user keeps it
}

TEST_F(ScenarioRunTest, ChoosingUseStrandleFromTheStatusMenuShowsTheBarMode) {
  const auto o =
      run({"--scenario", scenario("system_dock_mode.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_EQ(dump["mode"], "morvane");
  EXPECT_TRUE(dump["statusItem"].is_null());
  const nlohmann::json shown = {{"Use Strandle", "-", "Quit Strandle"}};
  EXPECT_EQ(dump["menusShown"], shown);
  EXPECT_EQ(dump["dock"]["orientation"], 2);
}

TEST_F(ScenarioRunTest, QuitStrandleFromTheStatusMenuEndsTheRun) {
  const auto o = run({"--scenario", scenario("quit_from_menu.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_DOUBLE_EQ(dump["time"].get<double>(), 1.5);
  EXPECT_EQ(dump["mode"], "systemDock");
  EXPECT_NE(o.out.find("and quit"), std::string::npos) << o.out;
}

TEST_F(ScenarioRunTest, LogHasOneEntryALineInTheExportedForm) {
  const auto o = run({"--scenario", scenario("left_dock_quit.json"), "--log", path("run.log")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  std::ifstream in(path("run.log"));
  std::string line;
  int lines = 0;
  const std::regex form(R"(\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[[^\]]+\] .*)");
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_TRUE(std::regex_match(line, form)) << line;
  }
  EXPECT_GT(lines, 0);
}

TEST_F(ScenarioRunTest, SnapshotsAtTheEndAndEverySoOften) {
  const auto o = run({"--scenario", scenario("left_dock_no_quit.json"), "--snapshots",
                      path("pictures"), "--snapshot-every", "1"});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  for (const char* name : {"display-1.png", "display-1-1.0s.png", "display-1-2.0s.png"})
    EXPECT_TRUE(fs::exists(path("pictures") + "/" + name)) << name;
  const auto picture = ui::Bitmap::readPNG(path("pictures") + "/display-1.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 3024);
  // The wallpaper of the default display shows in the top left corner.
  EXPECT_EQ(picture->pixel(4, 4).hexString(), "#335577");
}

// The colour panel shows in the snapshot where the dump says it stands
// (from the bottom left, like the panels), with the colour picked in it, and
// in the Mac's appearance, as the system draws its panels.
TEST_F(ScenarioRunTest, TheOpenColourPanelIsDrawnWhereTheDumpPlacesIt) {
  const struct {
    const char* appearance;
    double bodyAtLeast, bodyAtMost;
  } cases[] = {{"light", 0.85, 1}, {"dark", 0, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appearance);
    nlohmann::json desk = readJSON(scenario("color_panel_open.json"));
    desk["system"]["appearance"] = c.appearance;
    std::ofstream(path("desk.json")) << desk.dump();
    const auto o = run({"--scenario", path("desk.json"), "--snapshots", path("pictures"), "--dump",
                        path("state.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto dump = readJSON(path("state.json"));
    ASSERT_TRUE(dump["colorPanel"]["visible"].get<bool>()) << dump["colorPanel"];
    const auto frame = dump["colorPanel"]["frame"];
    const auto picture = ui::Bitmap::readPNG(path("pictures") + "/display-1.png");
    ASSERT_TRUE(picture);
    // The colour well under the panel's title bar, in the picture's points (y down).
    const double top = 982 - frame[1].get<double>() - frame[3].get<double>();
    const double x = frame[0].get<double>() + frame[2].get<double>() / 2;
    const auto at = [&](double y) {
      return picture->pixel(static_cast<int>(2 * x), static_cast<int>(2 * (top + y)));
    };
    EXPECT_EQ(at(28 + 30).hexString(), "#FF0000");
    // The body below the well and the title bar above it.
    for (const double y : {28.0 + 120, 4.0}) {
      EXPECT_GE(at(y).r, c.bodyAtLeast) << y;
      EXPECT_LE(at(y).r, c.bodyAtMost) << y;
    }
  }
}

TEST_F(ScenarioRunTest, HelpDescribesWhenTheDumpIsTaken) {
  const auto o = run({"--help"});
  EXPECT_EQ(o.status, kExitCompleted);
  EXPECT_NE(o.out.find("--snapshot-every"), std::string::npos);
  EXPECT_NE(o.out.find("termination steps"), std::string::npos);
}

TEST_F(ScenarioRunTest, ASettingsSessionIsScriptedByLabels) {
  const auto o = run({"--scenario", scenario("settings_session.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, 0) << o.err;
  const auto dump = readJSON(path("state.json"));
  bool settingsShown = false;
  for (const auto& panel : dump["panels"])
    if (panel["kind"] == "settings") settingsShown = panel["visible"].get<bool>();
  EXPECT_TRUE(settingsShown);
  EXPECT_EQ(preference(path("home"), "com.tarnell.Morvane", "settingsPane"),
            platform::PlistValue("general"));
  EXPECT_EQ(preference(path("home"), "com.tarnell.Morvane", "showsTips"),
            platform::PlistValue(false));
}

TEST_F(ScenarioRunTest, AWheelScrollsAndAClickReachesAViewBelowTheFold) {
  const auto o = run({"--scenario", scenario("settings_scroll.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, 0) << o.err;
  // "Switch" lies below the General pane's fold: the click scrolled it into view.
  EXPECT_EQ(preference(path("home"), "com.tarnell.Morvane", "mode"),
            platform::PlistValue("systemDock"));
}

}  // namespace
}  // namespace strandle
