// The pointer never leaves the displays: a click, right click, hover or drag
// at a point on none fails with the point named, and nothing is pressed,
// moved or dropped there. A display holds its left and top edges, not its
// right and bottom ones.

#include <fstream>
#include <string>

#include "scenario_fixture.h"

namespace strandle {
namespace {

// The main display and a taller one to its right, reaching below it.
TEST_F(ScenarioRunTest, APointerActionAtAPointOnNoDisplayFails) {
  std::ofstream(path("desk.json")) << R"({
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
                 {"id": 2, "frame": [1512, 0, 1920, 1080]}],
    "files": {"Downloads/report.txt": {"text": "r"}},
    "timeline": [
      {"at": 1.0, "do": "click", "point": [3432, 500]},
      {"at": 1.1, "do": "rightClick", "point": [700, 0]},
      {"at": 1.2, "do": "hover", "point": [1600, 1000]},
      {"at": 1.3, "do": "drag", "from": [700, 500], "to": [1600, 1000]},
      {"at": 1.4, "do": "drag", "from": [700, 500], "via": [{"to": [3500, 500]}], "to": [800, 500]},
      {"at": 1.5, "do": "drag", "files": ["Downloads/report.txt"], "from": [-5, 500],
       "to": [700, 500]},
      {"at": 1.6, "do": "movePointer", "to": [3000, 1100]},
      {"at": 1.7, "do": "click"},
      {"at": 1.8, "do": "click", "point": [1511.5, 982]},
      {"at": 1.9, "do": "rightClick", "point": [1600, -50]},
      {"at": 2.0, "do": "hover", "point": [1512, 500]}
    ],
    "run": 2.5
  })";
  const auto o = run({"--scenario", path("desk.json"), "--dump", path("state.json")});
  EXPECT_EQ(o.status, kExitFailed) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_EQ(dump["timelineErrors"], nlohmann::json({
                                        R"(timeline[0]: "point" [3432, 500] lies on no display)",
                                        R"(timeline[1]: "point" [700, 0] lies on no display)",
                                        R"(timeline[2]: "point" [1600, 1000] lies on no display)",
                                        R"(timeline[3]: "to" [1600, 1000] lies on no display)",
                                        R"(timeline[4]: "to" [3500, 500] lies on no display)",
                                        R"(timeline[5]: "from" [-5, 500] lies on no display)",
                                        "timeline[7]: the pointer, at [3000, 1100], lies on no "
                                        "display",
                                    }));
  // None of the drags began.
  EXPECT_EQ(dump["drags"], nlohmann::json::array());
}

// A display narrower than a stack panel: the panel, centred over its tile,
// reaches past the display's left edge, and so does its folder button.
TEST_F(ScenarioRunTest, AClickOnAViewLaidOutPastTheDisplaysEdgeFails) {
  std::ofstream(path("desk.json")) << R"({
    "displays": [{"id": 1, "frame": [0, 0, 300, 640]}],
    "timeline": [
      {"at": 1.0, "do": "click", "target": "Downloads"},
      {"at": 1.5, "do": "click", "target": "Open Downloads in Finder"}
    ],
    "run": 2.0
  })";
  const auto o = run({"--scenario", path("desk.json"), "--dump", path("state.json")});
  EXPECT_EQ(o.status, kExitFailed) << o.err;
  const auto dump = readJSON(path("state.json"));
  ASSERT_EQ(dump["timelineErrors"].size(), 1u) << dump["timelineErrors"];
  const std::string error = dump["timelineErrors"][0];
  EXPECT_EQ(error.rfind(R"(timeline[1]: the centre of "Open Downloads in Finder", [-)", 0), 0u)
      << error;
  EXPECT_NE(error.find("], lies on no display"), std::string::npos) << error;
  // The folder was not opened.
  EXPECT_EQ(dump["opened"], nlohmann::json::array());
}

}  // namespace
}  // namespace strandle
