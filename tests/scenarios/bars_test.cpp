// The bars on a desk of two displays with the Dock's strip on the first: a bar
// stands on each screen, the strip screen's bar is up from the start and the
// other one comes up once the pointer is on its display; a Dock that hides
// itself leaves no strip, and the bars say so.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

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

// Every stored size is drawn, past what a whole number holds too: the bar,
// its island and the Appearance pane with its badges and sliders, light and
// dark, in pictures of the screen and in the ink of its texts. A negative
// height leaves a bar of no height, an edge gap past half the bar an island
// of no height, and a negative padding past half the row an island of no
// width: none of them has a settings button to click. (JSON holds no NaN nor
// infinity: the stores' own tests read those.)
TEST_F(ScenarioRunTest, StoredSizesAreDrawnHoweverLarge) {
  const std::string values[] = {"9007199254740992",
                                "9007199254740994",
                                "1152921504606846976",
                                "9.223372036854774784e18",
                                "-9.223372036854774784e18",
                                "9.223372036854775808e18",
                                "-9.223372036854775808e18",
                                "1e19",
                                "-1e19",
                                "1e300",
                                "-1e300"};
  struct Case {
    std::string stored;  // JSON members
    bool barStands;      // with a height
    bool opensSettings;  // with a settings button to click
  };
  std::vector<Case> cases;
  for (const std::string& v : values) {
    const bool isNegative = v.front() == '-';
    cases.push_back({R"("islandRoundness": )" + v + R"(, "glassBlur": )" + v, true, true});
    cases.push_back({R"("islandPadding": )" + v, true, !isNegative});
    cases.push_back({R"("islandInset": )" + v, true, isNegative});
    cases.push_back({R"("barHeight": )" + v, !isNegative, !isNegative});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string appearance = i % 2 == 0 ? "light" : "dark";
    SCOPED_TRACE(c.stored + " " + appearance);
    std::ofstream(path("sizes.json")) << R"({
      "system": {"version": "26.0", "appearance": ")"
                                      << appearance << R"("},
      "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
      "defaults": {"com.tarnell.Morvane": {"style": "island", )"
                                      << c.stored << R"(}},
      "timeline": )"
                                      << (c.opensSettings ? R"([
        {"at": 1, "do": "click", "target": "Strandle Settings"},
        {"at": 1.5, "do": "click", "target": "Appearance"}])"
                                                          : "[]")
                                      << R"(,
      "run": 3})";
    const Outcome o = run({"--scenario", path("sizes.json"), "--dump", path("state.json"),
                           "--snapshots", path("pictures"), "--ink", path("ink.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto state = readJSON(path("state.json"));
    EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
    ASSERT_EQ(state["bars"].size(), 1u) << state.dump(2);
    EXPECT_EQ(state["bars"][0]["frame"][3] != 0, c.barStands) << state["bars"].dump(2);
    std::string shown;
    for (const auto& panel : state["panels"])
      if (panel["kind"] == "settings" && panel["visible"] == true) shown = panel["labels"].dump();
    EXPECT_EQ(shown.find("\"Padding\"") != std::string::npos, c.opensSettings)
        << state["panels"].dump(2);
    EXPECT_TRUE(std::filesystem::exists(path("pictures/display-1.png")));
    EXPECT_TRUE(std::filesystem::exists(path("ink.json")));
  }
}

// The island of a stored roundness of 1 with a padding and an edge gap near
// 2^63 (a circle many screens across around the bar), and every island
// number and the height at 10^300, are drawn in pictures and ink, light and
// dark, and the run ends as any other.
TEST_F(ScenarioRunTest, AnIslandFarLargerThanTheScreenIsDrawn) {
  for (const char* stored :
       {R"("islandRoundness": 1, "islandPadding": 9223372036854774784, "islandInset": -9.2e18)",
        R"("islandRoundness": 1e300, "islandInset": 1e300, "islandPadding": 1e300,
           "barHeight": 1e300)"}) {
    for (const char* appearance : {"light", "dark"}) {
      SCOPED_TRACE(std::string(stored) + " " + appearance);
      std::ofstream(path("island.json")) << R"({
        "system": {"version": "26.0", "appearance": ")"
                                         << appearance << R"("},
        "defaults": {"com.tarnell.Morvane": {"style": "island", )"
                                         << stored << R"(}},
        "run": 2})";
      std::filesystem::remove_all(path("pictures"));
      const Outcome o = run({"--scenario", path("island.json"), "--dump", path("state.json"),
                             "--snapshots", path("pictures"), "--ink", path("ink.json")});
      ASSERT_EQ(o.status, kExitCompleted) << o.err;
      EXPECT_TRUE(std::filesystem::exists(path("pictures/display-1.png")));
      EXPECT_TRUE(std::filesystem::exists(path("ink.json")));
    }
  }
}

// The badges of 2^60 stored under "glassBlur" and "islandPadding".
TEST_F(ScenarioRunTest, BadgesOfSizesPastTwoToTheFiftyThirdAreTheirNumbers) {
  std::ofstream(path("sizes.json")) << R"({
    "system": {"version": "26.0"},
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
    "defaults": {"com.tarnell.Morvane": {"style": "island", "glassBlur": 1152921504606846976,
                                         "islandPadding": 1152921504606846976}},
    "timeline": [{"at": 1, "do": "click", "target": "Strandle Settings"},
                 {"at": 1.5, "do": "click", "target": "Appearance"}],
    "run": 3})";
  const Outcome o = run({"--scenario", path("sizes.json"), "--dump", path("state.json"),
                         "--layouts", path("layouts")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(path("layouts"))) {
    std::ifstream in(entry.path());
    all += std::string(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(all.find("\"1152921504606846976.0 pt\""), std::string::npos) << all;
  EXPECT_NE(all.find("\"1152921504606846976 pt\""), std::string::npos) << all;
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
