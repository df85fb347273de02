// Clicks on app tiles in a whole run: a background app comes forward, the
// front app hides into its tile, a pinned app that does not run is launched
// from its tile, and a Control click and a right click open the apps' menus,
// whose item acts, after which the app that was in front has the focus again.

#include "scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, AppTilesToggleOpenAndOfferTheirMenus) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("app_clicks.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  EXPECT_EQ(state["menusShown"], nlohmann::json::parse(R"([
      ["Inbox", "-", "Options", "-", "Hide", "Quit", "Force Quit"],
      ["Options", "-", "Hide", "Quit", "Force Quit"]])"));
  std::map<std::string, bool> hidden;
  for (const auto& w : state["windows"]) hidden[w["title"]] = w["hidden"];
  EXPECT_EQ(hidden["Start"], true);  // Safari, hidden by its second click
  EXPECT_EQ(hidden["Inbox"], false);
  EXPECT_EQ(state["frontmost"], "com.example.Sketch");  // back after each menu
  const auto& pinned = state["bars"][0]["sections"]["pinned"];
  EXPECT_EQ(pinned, nlohmann::json::parse(R"(["com.apple.finder", "com.example.Sketch",
                                              "com.apple.mail"])"));
}

}  // namespace
}  // namespace strandle
