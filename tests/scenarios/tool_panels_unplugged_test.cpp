// The tool panels that open above a bar's tile on a second display close
// when that display is unplugged, as the settings panel does: the next click
// on the tool's tile (now on the main display) opens the panel again there.

#include <fstream>

#include "scenario_fixture.h"

namespace strandle {
namespace {

// A desk whose Dock (and with it the bar) moved to the second display, where
// the tool's panel is opened; the display goes, and the tool is clicked again.
std::string unpluggedDesk(const std::string& tool) {
  nlohmann::json desk = nlohmann::json::parse(R"({
    "displays": [
      {"id": 1, "frame": [0, 0, 1512, 982]},
      {"id": 2, "frame": [1512, 0, 1920, 1080], "scale": 1}
    ],
    "defaults": {"com.tarnell.Morvane": {"tools": ["clipboard", "xcode", "settings"]}},
    "pointer": [700, 500],
    "timeline": [
      {"at": 3.0, "do": "movePointer", "to": [2400, -97.5]},
      {"at": 5.0, "do": "movePointer", "to": [2400, 400]},
      {"at": 5.5, "do": "click"},
      {"at": 6.5, "do": "disconnectDisplay", "id": 2},
      {"at": 8.0, "do": "click"}
    ],
    "run": 9.0
  })");
  for (auto& action : desk["timeline"])
    if (action["do"] == "click") action["target"] = tool;
  return desk.dump();
}

TEST_F(ScenarioRunTest, UnpluggingTheScreenOfAToolPanelClosesItAndTheNextClickOpensIt) {
  struct Case {
    const char* label;
    const char* kind;
  };
  for (const Case& c : {Case{"Clipboard", "clipboard"}, Case{"Xcode DerivedData", "xcode"}}) {
    const std::string desk = path(std::string(c.kind) + ".json");
    std::ofstream(desk) << unpluggedDesk(c.label);
    const std::string dump = path(std::string(c.kind) + "-state.json");
    const Outcome o = run({"--scenario", desk, "--dump", dump});
    ASSERT_EQ(o.status, kExitCompleted) << c.kind << ": " << o.err;
    const auto state = readJSON(dump);
    EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
    nlohmann::json panel;
    for (const auto& p : state["panels"])
      if (p["kind"] == c.kind) panel = p;
    ASSERT_FALSE(panel.is_null()) << c.kind << ": " << state["panels"];
    // Open (not closed by the second click) and on the main display.
    EXPECT_EQ(panel["visible"], true) << c.kind;
    const auto& frame = panel["frame"];
    EXPECT_LE(frame[0].get<double>() + frame[2].get<double>(), 1512) << c.kind << ": " << frame;
  }
}

}  // namespace
}  // namespace strandle
