// Start-up beside apps that never answer Accessibility, with one shared set
// of Spaces on two displays: the program's messaging time-out bounds how long
// they hold the start, and a quit the user asks for meanwhile is carried out.

#include "scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, AppsThatDoNotAnswerHoldTheStartOnceAndAQuitMeanwhileIsCarriedOut) {
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("hung_apps_quit.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  ASSERT_TRUE(state.contains("afterQuit")) << "the quit at 1 s was not carried out";
  // The quit is due at 1 s; the start may have held it by one time-out (0.5 s).
  EXPECT_GE(state["time"].get<double>(), 1.0);
  EXPECT_LE(state["time"].get<double>(), 1.5);
}

}  // namespace
}  // namespace strandle
