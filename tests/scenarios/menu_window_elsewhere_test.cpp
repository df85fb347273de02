// Choosing, from an app tile's menu, a window of that app on a desktop that
// is not shown: the display slides there and the chosen app ends in front,
// not the app that was in front before the menu opened. Handing the focus
// back to that app while the raise waits would slide the display back to it.

#include "scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, AWindowChosenOnAnotherDesktopLeavesItsAppInFront) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("menu_window_elsewhere.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  ASSERT_EQ(state["menusShown"].size(), 1u) << state["menusShown"];
  EXPECT_EQ(state["menusShown"][0][0], "Inbox");
  EXPECT_EQ(state["spaces"][0]["current"], 2);
  EXPECT_EQ(state["frontmost"], "com.apple.mail");
}

}  // namespace
}  // namespace strandle
