// Showing a hidden app from its tile reads its windows under the program's
// own messaging time-out: an app that stopped answering after it was hidden
// has none and is opened again, while one that answers in 0.15 s is shown.

#include "scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, AHiddenAppThatStoppedAnsweringIsReopenedAndASlowOneIsShown) {
  const std::string dump = path("state.json");
  const Outcome o =
      run({"--scenario", scenario("unanswering_shows.json"), "--dump", dump, "--log", path("log")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  // Safari, hidden with a flight and then silent, is opened again; Mail is not.
  EXPECT_EQ(state["opened"], nlohmann::json::parse(R"(["/Applications/Safari.app"])"));
  std::map<std::string, bool> hidden;
  for (const auto& w : state["windows"]) hidden[w["title"]] = w["hidden"];
  EXPECT_EQ(hidden["Start"], false);
  EXPECT_EQ(hidden["Inbox"], false);
  EXPECT_EQ(state["frontmost"], "com.apple.mail");
}

}  // namespace
}  // namespace strandle
