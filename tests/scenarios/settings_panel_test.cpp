// The settings panel where screens are few or small: unplugging the screen
// it stands on closes it, so that the gear on the remaining screen opens it
// again at the first click; on a short screen with a tall bar it stays
// inside the screen's visible frame.

#include "scenario_fixture.h"

namespace strandle {
namespace {

// The settings panel's entry of the dump's panels; null when there is none.
nlohmann::json settingsPanel(const nlohmann::json& state) {
  for (const auto& p : state["panels"])
    if (p["kind"] == "settings") return p;
  return nullptr;
}

TEST_F(ScenarioRunTest, UnpluggingTheSettingsScreenClosesItAndTheNextGearClickOpensIt) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("settings_unplugged.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  const auto panel = settingsPanel(state);
  ASSERT_FALSE(panel.is_null()) << state["panels"];
  EXPECT_EQ(panel["visible"], true);
  const auto& frame = panel["frame"];
  EXPECT_LE(frame[0].get<double>() + frame[2].get<double>(), 1512) << frame;
}

TEST_F(ScenarioRunTest, OnAShortScreenTheSettingsStayBelowTheMenuBar) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("settings_short_screen.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  const auto panel = settingsPanel(state);
  ASSERT_FALSE(panel.is_null()) << state["panels"];
  EXPECT_EQ(panel["visible"], true);
  const auto& frame = panel["frame"];
  EXPECT_LE(frame[1].get<double>() + frame[3].get<double>(), 640 - 24) << frame;
  EXPECT_GE(frame[1].get<double>(), 0) << frame;
}

}  // namespace
}  // namespace strandle
