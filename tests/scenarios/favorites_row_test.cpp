// Files dragged from the Finder onto a favourite and a favourite dragged
// within the row, as a run of the program shows them in its dump and its
// stored preferences.

#include "scenarios/scenario_fixture.h"

namespace strandle {
namespace {

TEST_F(ScenarioRunTest, FinderFilesJoinAFavouriteAndAFavouriteMovesWithinItsTile) {
  const auto o = run({"--scenario", scenario("favorites_row.json"), "--home", path("home"),
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  const auto& drags = dump["drags"];
  ASSERT_EQ(drags.size(), 3u);
  EXPECT_EQ(drags[0]["operation"], "copy");
  EXPECT_EQ(drags[1]["operation"], "copy");
  EXPECT_EQ(drags[2]["operation"], "move");
  EXPECT_EQ(drags[2]["types"],
            nlohmann::json::array({"public.utf8-plain-text", "com.tarnell.morvane.favorite"}));

  // One box: the second drop lands in the slot of Downloads (top left), before
  // it, a file dropped again moving rather than doubling; the report then
  // moves to the last slot (the box's centre is the bottom right quarter).
  const std::string home = path("home");
  EXPECT_EQ(
      dump["bars"][0]["sections"]["favorites"],
      nlohmann::json::array({nlohmann::json::array(
          {home + "/Desktop/photo.png", home + "/Downloads", home + "/Documents/report.txt"})}));

  const auto shelf = preference(home, "com.tarnell.Morvane", "shelf");
  ASSERT_TRUE(shelf && shelf->isData());
  const std::string text(shelf->data()->begin(), shelf->data()->end());
  EXPECT_NE(text.find(R"(file:\/\/\/)"), std::string::npos) << text;
}

}  // namespace
}  // namespace strandle
