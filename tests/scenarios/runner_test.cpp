// What the runner and the simulated Mac do for whole runs: a quiet log, keys
// that reach the program's key window, the Dock after quitting, and the
// actions and dump fields the scenarios use.

#include <algorithm>

#include "scenario_fixture.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const nlohmann::json* panel(const nlohmann::json& dump, const std::string& kind) {
  for (const auto& p : dump["panels"])
    if (p["kind"] == kind) return &p;
  return nullptr;
}

TEST_F(ScenarioRunTest, TheDefaultDeskLogsNoWorkOffTheMainThread) {
  const auto o = run({"--log", path("run.log"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const std::string log = readText(path("run.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.find("unexpected executor"), std::string::npos) << log.substr(0, 2000);
}

TEST_F(ScenarioRunTest, ReturnClosesThePermissionsWindow) {
  const auto shown = run({"--scenario", scenario("permissions_return.json"), "--run", "0.9",
                          "--dump", path("before.json")});
  ASSERT_EQ(shown.status, kExitCompleted) << shown.err;
  const auto beforeDump = readJSON(path("before.json"));
  const auto* before = panel(beforeDump, "permissions");
  ASSERT_TRUE(before);
  EXPECT_EQ((*before)["visible"], true);

  const auto o =
      run({"--scenario", scenario("permissions_return.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto afterDump = readJSON(path("state.json"));
  const auto* after = panel(afterDump, "permissions");
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)["visible"], false);
}

TEST_F(ScenarioRunTest, AfterAQuitTheRunGoesOnUntilTheDockHasSettled) {
  const auto o = run({"--scenario", scenario("left_dock_quit.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  // The dump itself is taken before the termination steps ...
  EXPECT_DOUBLE_EQ(dump["time"].get<double>(), 2.0);
  EXPECT_EQ(dump["dock"]["orientation"], 2);
  // ... and what they did follows under its own key, once the strip followed.
  const auto& after = dump["afterQuit"];
  ASSERT_TRUE(after.is_object()) << dump;
  EXPECT_EQ(after["dockSettled"], true);
  EXPECT_GT(after["time"].get<double>(), 2.0);
  EXPECT_LE(after["time"].get<double>(), 2.0 + 5);
  EXPECT_EQ(after["dock"]["orientation"], 3);
  EXPECT_EQ(after["dock"]["autoHide"], true);
  EXPECT_TRUE(after["dock"]["strips"].empty()) << after["dock"];
  const auto& writes = after["preferencesWritten"];
  EXPECT_NE(std::find(writes.begin(), writes.end(),
                      nlohmann::json{"com.tarnell.Morvane", "savedDockProfile"}),
            writes.end())
      << writes;
  // The timeline stopped with the quit: Safari stays hidden.
  ASSERT_EQ(after["windows"].size(), 1u);
  EXPECT_EQ(after["windows"][0]["hidden"], true);
  EXPECT_NE(o.out.find("Dock after quitting: left, tiles 71.75 px, auto-hide on, magnification on; "
                       "strips: none\n"),
            std::string::npos)
      << o.out;
}

TEST_F(ScenarioRunTest, ReopeningTheRunningProgramBringsTheBarsBack) {
  const auto o = run({"--scenario", scenario("reopen.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_EQ(dump["mode"], "morvane");
  EXPECT_EQ(dump["bars"].size(), 1u);
}

TEST_F(ScenarioRunTest, AppsWithoutBundleIdentifierOrNameAndACopyFromAnotherApp) {
  const auto o = run({"--scenario", scenario("app_fallbacks.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  EXPECT_EQ(dump["frontmost"], "com.apple.TextEdit");
  std::vector<std::string> ids;
  for (const auto& group : dump["bars"][0]["sections"]["groups"])
    for (const auto& id : group["apps"]) ids.push_back(id.get<std::string>());
  // The app without a bundle identifier goes by its pid.
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(),
                          [](const std::string& id) { return id.rfind("pid:", 0) == 0; }),
            1)
      << dump["bars"][0]["sections"];
  EXPECT_NE(std::find(ids.begin(), ids.end(), "com.apple.TextEdit"), ids.end());
}

TEST_F(ScenarioRunTest, TheDumpListsWhatTheProgramOpened) {
  const auto o = run({"--scenario", scenario("privacy_pages.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  const nlohmann::json opened = {
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"};
  EXPECT_EQ(dump["opened"], opened);
  EXPECT_TRUE(dump["revealed"].empty());
}

TEST_F(ScenarioRunTest, DragsRunTheProgramsDragAndDrop) {
  // Just after the first drag, refused on the desktop: its picture flies back.
  const auto flying =
      run({"--scenario", scenario("drags.json"), "--run", "1.1", "--dump", path("flying.json")});
  ASSERT_EQ(flying.status, kExitCompleted) << flying.err;
  const auto during = readJSON(path("flying.json"));
  const auto* flyBack = panel(during, "flyBack");
  ASSERT_TRUE(flyBack) << during["panels"];
  EXPECT_EQ((*flyBack)["visible"], true);
  ASSERT_EQ(during["drags"].size(), 1u);
  EXPECT_EQ(during["drags"][0]["operation"], "none");
  EXPECT_EQ(during["drags"][0]["source"], "Strandle");

  const auto o = run({"--scenario", scenario("drags.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  const auto& drags = dump["drags"];
  ASSERT_EQ(drags.size(), 4u) << drags;
  // A window app's tile onto a pinned one pins it there; a Finder drag of a
  // home file onto a pinned tile opens the file with that app.
  EXPECT_EQ(drags[1]["operation"], "move");
  EXPECT_EQ(drags[2]["source"], "Finder");
  EXPECT_EQ(drags[2]["types"], nlohmann::json::array({"public.file-url"}));
  EXPECT_EQ(drags[2]["operation"], "copy");
  // A pinned tile dropped on the Trash is taken: it leaves the pinned apps.
  EXPECT_EQ(drags[3]["operation"], "move");
  const auto& pinned = dump["bars"][0]["sections"]["pinned"];
  EXPECT_EQ(pinned, nlohmann::json::parse(R"(["com.apple.finder", "com.apple.TextEdit"])"));
  const auto* landed = panel(dump, "flyBack");
  ASSERT_TRUE(landed);
  EXPECT_EQ((*landed)["visible"], false);
}

}  // namespace
}  // namespace strandle
