// Start-up beside apps that never answer Accessibility, with one shared set
// of Spaces on two displays, and beside hidden apps that answer slowly: the
// program's messaging time-out bounds how long each question holds the
// start, and a quit the user asks for meanwhile is carried out.

#include "scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, AppsThatDoNotAnswerHoldTheStartOnceAndAQuitMeanwhileIsCarriedOut) {
  struct Desk {
    const char* file;
    double quitDoneBy;  // seconds into the run
  };
  const Desk desks[] = {
      // Their windows on the shared Spaces: the Space map accounts for each,
      // so nobody is asked while the program is built.
      {"hung_apps_quit.json", 1.0},
      // Their windows on the second display's own desktop, which shared Spaces
      // leave out of the Space map: the model asks each app about them while
      // it is built, and each may hold the start by one time-out (0.5 s).
      {"hung_apps_start.json", 1.5},
      // Hidden apps that answer each question just within the time-out: each
      // is read whole, six questions of 0.5 s about its one window (3 s), and
      // the quit comes once all three have answered.
      {"slow_apps_start.json", 9.0},
  };
  for (const Desk& desk : desks) {
    SCOPED_TRACE(desk.file);
    const std::string dump = path("state.json");
    const Outcome o = run({"--scenario", scenario(desk.file), "--dump", dump});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto state = readJSON(dump);
    EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
    ASSERT_TRUE(state.contains("afterQuit")) << "the quit at 1 s was not carried out";
    EXPECT_GE(state["time"].get<double>(), 1.0);
    EXPECT_LE(state["time"].get<double>(), desk.quitDoneBy);
  }
}

}  // namespace
}  // namespace strandle
