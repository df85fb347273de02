// Hovers around the drags of the bar's tiles and of the Finder, on one desk:
// Safari's and Notes' tiles side by side, each app with one window ("Start"
// and "List"), TextEdit installed. No move of a drag starts or ends a hover;
// a tile that comes while a drag rests makes the hover tracking look again;
// at the release every hover stands where the pointer is; and a drag session
// holds the mouse, so a right click during one reaches no view.

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "scenario_fixture.h"

namespace strandle {
namespace {

// TextEdit starts with a window while a drag rests: its tile comes into
// Safari and Notes' group, and the bar lays itself out again.
const nlohmann::json kTileComes =
    nlohmann::json::array({{{"at", 1.3}, {"do", "launch"}, {"bundle", "com.apple.TextEdit"}},
                           {{"at", 1.4},
                            {"do", "openWindow"},
                            {"bundle", "com.apple.TextEdit"},
                            {"title", "Memo"},
                            {"frame", {300, 200, 500, 400}},
                            {"space", 1}}});

nlohmann::json tileDrag(const char* tile, const nlohmann::json& via, double rest) {
  nlohmann::json stop = via;
  stop["rest"] = rest;
  return {{"at", 1.0},
          {"do", "drag"},
          {"target", tile},
          {"via", nlohmann::json::array({stop})},
          {"toTarget", tile}};
}

struct Case {
  const char* name;
  nlohmann::json timeline;
  const char* run;
  // Preview lines that never appear in the log, and those that do.
  std::vector<std::string> never, said;
  // The windows the visible cards show at the end, if any.
  nlohmann::json cards;
  bool menuShown = false;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class DragHoversTest : public ScenarioRunTest, public testing::WithParamInterface<Case> {};

TEST_P(DragHoversTest, HoversStandWhereThePointerIs) {
  const Case& c = GetParam();
  std::ifstream in(scenario("drag_hovers.json"));
  auto desk = nlohmann::json::parse(in);
  desk["timeline"] = c.timeline;
  std::ofstream(path("desk.json")) << desk.dump();
  const Outcome o = run({"--scenario", path("desk.json"), "--run", c.run, "--dump",
                         path("state.json"), "--log", path("log.txt")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];

  std::ifstream logFile(path("log.txt"));
  std::vector<std::string> previews;
  for (std::string line; std::getline(logFile, line);)
    if (const auto at = line.find("[Preview] "); at != std::string::npos)
      previews.push_back(line.substr(at + 10));
  const auto said = [&](const std::string& line) {
    return std::find(previews.begin(), previews.end(), line) != previews.end();
  };
  for (const auto& line : c.never) EXPECT_FALSE(said(line)) << line;
  for (const auto& line : c.said) EXPECT_TRUE(said(line)) << line;

  nlohmann::json cards = nullptr;
  for (const auto& panel : state["panels"])
    if (panel["kind"] == "cards" && panel["visible"] == true) cards = panel["labels"];
  EXPECT_EQ(cards, c.cards) << state["panels"];
  EXPECT_EQ(!state["menusShown"].empty(), c.menuShown) << state["menusShown"];
}

// The pointer first hovers the tile it presses: its cards come, and go as
// the drag begins.
INSTANTIATE_TEST_SUITE_P(
    Drags, DragHoversTest,
    testing::Values(
        // Safari's tile rests on Notes' and comes back: Notes is never
        // hovered, and Safari's tile stays hovered with its cards dismissed.
        Case{"OntoAnotherTileAndBack",
             nlohmann::json::array({tileDrag("Safari", {{"target", "Notes"}}, 0.5)}),
             "3",
             {"icon hovered: Notes", "icon left"},
             {"icon hovered: Safari", "dismissed"},
             nullptr},
        // TextEdit's tile comes while the drag rests on Notes: the hover
        // tracking looks again and hovers Notes; back on Safari's tile the
        // release leaves Notes and shows Safari's cards.
        Case{"OntoAnotherTileAndBackWhileATileComes",
             nlohmann::json::array({tileDrag("Safari", {{"target", "Notes"}}, 1.0), kTileComes[0],
                                    kTileComes[1]}),
             "3",
             {},
             {"icon hovered: Notes"},
             nlohmann::json::array({"Start"})},
        // Notes' tile goes above the bar and comes back: nothing tells the
        // program that the pointer left it, so it stays hovered.
        Case{"OffTheBarAndBack",
             nlohmann::json::array({tileDrag("Notes", {{"to", {700, 500}}}, 0.5)}),
             "3",
             {"icon left", "folding away"},
             {"icon hovered: Notes", "dismissed"},
             nullptr},
        // TextEdit's tile comes while the drag rests above the bar: Notes'
        // tile is left then, and the release on it hovers it again.
        Case{"OffTheBarAndBackWhileATileComes",
             nlohmann::json::array({tileDrag("Notes", {{"to", {700, 500}}}, 1.0), kTileComes[0],
                                    kTileComes[1]}),
             "3",
             {},
             {"folding away"},
             nlohmann::json::array({"List"})},
        // A right click while a Finder drag rests on Safari's tile goes to the
        // drag: no menu, no cards until the release brings them.
        Case{"RightClickDuringAFinderDrag",
             nlohmann::json::array({{{"at", 1.0},
                                     {"do", "drag"},
                                     {"files", nlohmann::json::array({"Documents/report.txt"})},
                                     {"from", {300, 500}},
                                     {"toTarget", "Safari"},
                                     {"rest", 2.0}},
                                    {{"at", 2.0}, {"do", "rightClick"}, {"target", "Safari"}}}),
             "4",
             {"dismissed"},
             {"icon hovered: Safari"},
             nlohmann::json::array({"Start"})}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace strandle
