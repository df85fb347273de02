// The widgets panel on a scripted desk: opened from its tile, a widget
// removed from the panel, a widget's app opened, Edit Widgets started, and
// the panel open again at the end.

#include "scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, TheWidgetsPanelListsRemovesOpensAndEdits) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("widgets_panel.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  const auto& widgets = state["desktopWidgets"];
  std::vector<std::string> names;
  for (const auto& w : widgets["list"]) names.push_back(w["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Clock", "Weather", "Calendar"}));
  EXPECT_EQ(widgets["editWidgetsStarts"], 1);
  EXPECT_TRUE(widgets["openMenu"].is_null());
  bool openedWeather = false;
  for (const auto& url : state["opened"])
    openedWeather = openedWeather || url.dump().find("Weather.app") != std::string::npos;
  EXPECT_TRUE(openedWeather) << state["opened"];
  bool panelShown = false;
  for (const auto& p : state["panels"])
    panelShown = panelShown || (p["kind"] == "widgets" && p["visible"] == true);
  EXPECT_TRUE(panelShown) << state["panels"];
}

}  // namespace
}  // namespace strandle
