// The system Dock on two displays: the pointer resting at the second
// display's bottom edge takes the Dock there; the first display's bar goes
// down with the Dock, the second's stays for the strip, and the first comes
// back with the pointer.

#include <iterator>

#include "scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, TheDockMovesToTheDisplayWhereThePointerRestsAtTheBottomEdge) {
  const std::string dump = path("state.json");
  const std::string log = path("log.txt");
  const Outcome o = run({"--scenario", scenario("dock_moves.json"), "--dump", dump, "--log", log});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  EXPECT_EQ(state["dock"]["display"], 2);
  EXPECT_EQ(state["dock"]["strips"],
            nlohmann::json::parse(R"([{"display": 2, "height": 36, "side": "bottom"}])"));
  const auto& bars = state["bars"];
  ASSERT_EQ(bars.size(), 2u) << state.dump(2);
  EXPECT_EQ(bars[0]["visible"], true);  // the pointer is back on display 1
  EXPECT_EQ(bars[1]["visible"], true);  // the strip is on display 2
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("display 1 goes down with the Dock"), std::string::npos);
  EXPECT_NE(text.find("Dock strip on [display 2]"), std::string::npos);
}

TEST_F(ScenarioRunTest, ABarThatWentDownWithTheDockIsBackOnceThePointerStaysOnItsDisplay) {
  // The pointer returns to display 1 while the bar there is still expected
  // down, and then stays: the bar comes back when that guess lapses.
  const std::string dump = path("state.json");
  const Outcome o = run({"--scenario", scenario("dock_moves_back.json"), "--dump", dump});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(dump);
  EXPECT_EQ(state["dock"]["display"], 2);
  ASSERT_EQ(state["bars"].size(), 2u) << state.dump(2);
  EXPECT_EQ(state["bars"][0]["visible"], true);
}

}  // namespace
}  // namespace strandle
