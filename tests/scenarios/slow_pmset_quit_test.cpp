// A quit while pmset runs slowly, as a user tries it on a desk: the lid mode
// pressed on, off and on 0.1 s apart in the keep-awake panel, then a quit.
// The run goes on until the termination steps have returned, and the Mac is
// left with system sleep switched back on.

#include <fstream>

#include "scenario_fixture.h"

namespace strandle {
namespace {

std::string slowPmsetDesk(double duration) {
  return R"({
  "sudoersGrant": true,
  "childProcesses": {"/usr/bin/pmset": {"duration": )" +
         std::to_string(duration) + R"(}},
  "timeline": [
    {"at": 1.0, "do": "click", "target": {"label": "Keep Awake"}},
    {"at": 1.5, "do": "click", "target": {"label": "Lid closed, off"}},
    {"at": 1.6, "do": "click", "target": {"label": "Lid closed, on"}},
    {"at": 1.7, "do": "click", "target": {"label": "Lid closed, off"}},
    {"at": 2.0, "do": "quit"}
  ]})";
}

TEST_F(ScenarioRunTest, AQuitWhilePmsetRunsSlowlyLeavesSleepSwitchedBackOn) {
  for (const double duration : {1.2, 5.0}) {
    SCOPED_TRACE(duration);
    std::ofstream(path("desk.json")) << slowPmsetDesk(duration);
    const auto o = run({"--scenario", path("desk.json"), "--dump", path("state.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto dump = readJSON(path("state.json"));
    const auto& after = dump["afterQuit"];
    ASSERT_TRUE(after.is_object()) << dump;
    // The run under way (from 1.5 s) ended, the two requests queued behind
    // it were dropped, and the quit's own ran to its end.
    std::vector<std::string> asked;
    for (const auto& arguments : after["processesRun"]) asked.push_back(arguments.back());
    EXPECT_EQ(asked, (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(after["processesOverlapping"], nlohmann::json::array());
    EXPECT_EQ(after["sleepDisabled"], false);
    EXPECT_NEAR(after["time"].get<double>(), 1.5 + 2 * duration, 1e-6);
  }
}

}  // namespace
}  // namespace strandle
