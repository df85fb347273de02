// The bars on a desk of two displays with the Dock's strip on the first: a bar
// stands on each screen, the strip screen's bar is up from the start and the
// other one comes up once the pointer is on its display; a Dock that hides
// itself leaves no strip, and the bars say so.

#include <fstream>
#include <sstream>

#include "scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, TwoDisplaysHaveABarEachAndTheSecondComesWithThePointer) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("two_displays_bars.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  const auto& bars = state["bars"];
  ASSERT_EQ(bars.size(), 2u) << state.dump(2);
  EXPECT_EQ(bars[0]["display"], 1);
  EXPECT_EQ(bars[0]["frame"], nlohmann::json::parse("[0, 0, 1512, 72]"));
  EXPECT_EQ(bars[0]["visible"], true);
  EXPECT_TRUE(bars[0]["warning"].is_null());
  EXPECT_EQ(bars[1]["display"], 2);
  EXPECT_EQ(bars[1]["frame"], nlohmann::json::parse("[1512, -98, 1920, 72]"));
  EXPECT_EQ(bars[1]["visible"], true);
  EXPECT_TRUE(bars[1]["warning"].is_null());
}

TEST_F(ScenarioRunTest, ADockThatHidesItselfPutsTheWarningOnTheBars) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("dock_hides_bars.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  const auto& bars = state["bars"];
  ASSERT_EQ(bars.size(), 2u) << state.dump(2);
  const std::string hides =
      "The Dock is set to hide itself, so it holds no space. Turn off \"Automatically hide and "
      "show the Dock\".";
  for (const auto& bar : bars) EXPECT_EQ(bar["warning"], hides);
  // The main screen stands in for the strip screen.
  EXPECT_EQ(bars[0]["visible"], true);
  EXPECT_EQ(bars[1]["visible"], false);
}

// Settings written as text (as a command line writes them without a type)
// are no settings: the bar keeps its 72 pt and its Trash.
TEST_F(ScenarioRunTest, SettingsStoredAsTextLeaveTheBarAsItIs) {
  std::ofstream(path("text.json")) << R"({
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
    "defaults": {"com.tarnell.Morvane": {"barHeight": " 48 ", "showsTrash": "NO"}},
    "run": 3})";
  const Outcome o = run({"--scenario", path("text.json"), "--dump", path("state.json"), "--layouts",
                         path("layouts")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  ASSERT_EQ(state["bars"].size(), 1u) << state.dump(2);
  EXPECT_EQ(state["bars"][0]["frame"], nlohmann::json::parse("[0, 0, 1512, 72]"));
  std::stringstream layout;
  layout << std::ifstream(path("layouts/bar-1.txt")).rdbuf();
  EXPECT_NE(layout.str().find("label=\"Trash\""), std::string::npos) << layout.str();
}

// Numbers past what the settings offer are the bar's: a 130 pt bar, and a
// height past the screen gives a bar as tall as the screen.
TEST_F(ScenarioRunTest, StoredHeightsPastTheSettingsAreTheBars) {
  const std::pair<const char*, const char*> cases[] = {{"130", "[0, 0, 1512, 130]"},
                                                       {"1e6", "[0, 0, 1512, 982]"}};
  for (const auto& [stored, frame] : cases) {
    std::ofstream(path("tall.json")) << R"({
      "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
      "defaults": {"com.tarnell.Morvane": {"barHeight": )"
                                     << stored << R"(, "islandPadding": 30}},
      "run": 3})";
    const Outcome o = run({"--scenario", path("tall.json"), "--dump", path("state.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto state = readJSON(path("state.json"));
    ASSERT_EQ(state["bars"].size(), 1u) << state.dump(2);
    EXPECT_EQ(state["bars"][0]["frame"], nlohmann::json::parse(frame)) << stored;
  }
}

TEST_F(ScenarioRunTest, ABarStartedOverAFullScreenSpaceStaysDown) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("full_screen_at_start.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  ASSERT_EQ(state["bars"].size(), 1u) << state.dump(2);
  EXPECT_EQ(state["bars"][0]["visible"], false);
}

TEST_F(ScenarioRunTest, PointerActionsAimAtAPointOrAtAView) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("pointer_actions.json"), "--dump", dump});
  EXPECT_EQ(o.status, kExitFailed);  // the last click has no proper point
  const auto state = readJSON(dump);
  // The click at the screenshot button's place, then its menu by label.
  EXPECT_EQ(state["processesRun"],
            nlohmann::json::parse(R"([["/usr/sbin/screencapture", "-i", "-c"],
                                      ["/usr/sbin/screencapture", "-i", "-W", "-c"]])"));
  ASSERT_EQ(state["timelineErrors"].size(), 1u);
  EXPECT_NE(state["timelineErrors"][0].get<std::string>().find("\"point\" must be [x, y]"),
            std::string::npos);
}

}  // namespace
}  // namespace strandle
