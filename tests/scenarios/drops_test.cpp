// App icons dragged across a whole bar: onto another desktop's group (the
// app's windows move there), onto a full-screen desktop (refused, the icon
// flies back), and into the pinned section (pinned where it entered, the
// Dock's list written once, a second after the drop, which restarts it);
// and documents from the Finder onto an app tile (opened with that app) and
// onto the Trash; an app from the Finder onto its own pinned tile (its place
// kept, the Dock's list written again a second later); and documents whose
// providers answer late, opened once they have answered.

#include <filesystem>

#include "scenario_fixture.h"

namespace strandle {
namespace {

std::map<std::string, int> spaces(const nlohmann::json& state) {
  std::map<std::string, int> out;
  for (const auto& w : state["windows"]) out[w["title"]] = w["space"];
  return out;
}

TEST_F(ScenarioRunTest, AppIconsMoveBetweenDesktopsAndIntoThePinnedApps) {
  // 0.9 s after the last drop: the pinned list is shown but not written yet.
  const auto early =
      run({"--scenario", scenario("drops.json"), "--run", "3.9", "--dump", path("early.json")});
  ASSERT_EQ(early.status, kExitCompleted) << early.err;
  const auto before = readJSON(path("early.json"));
  EXPECT_TRUE(before["timelineErrors"].empty()) << before["timelineErrors"];
  EXPECT_EQ(before["dock"]["restarts"], 0);

  const std::string home = path("home");
  std::filesystem::create_directories(home);
  const auto o = run({"--scenario", scenario("drops.json"), "--run", "6", "--dump",
                      path("state.json"), "--home", home});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  const auto& drags = state["drags"];
  ASSERT_EQ(drags.size(), 5u) << drags;
  EXPECT_EQ(drags[0]["operation"], "move");
  EXPECT_EQ(drags[1]["operation"], "none");
  EXPECT_EQ(drags[2]["operation"], "move");
  EXPECT_EQ(drags[3]["operation"], "copy");  // a document onto Mail's tile
  EXPECT_EQ(drags[4]["operation"], "move");  // a document onto the Trash
  EXPECT_TRUE(std::filesystem::exists(home + "/.Trash/old.txt"));
  EXPECT_FALSE(std::filesystem::exists(home + "/Documents/old.txt"));
  const auto& opened = state["opened"];
  ASSERT_GE(opened.size(), 2u) << opened;
  EXPECT_NE(opened[opened.size() - 2].get<std::string>().find("Documents/report.txt"),
            std::string::npos)
      << opened;
  EXPECT_EQ(opened.back(), "/Applications/Mail.app");

  const auto where = spaces(state);
  EXPECT_EQ(where.at("Inbox"), 2);  // Mail went to Notes' desktop
  EXPECT_EQ(where.at("Start"), 1);  // Safari stayed: the full-screen desktop refused it
  EXPECT_EQ(state["bars"][0]["sections"]["pinned"],
            nlohmann::json::parse(R"(["com.apple.finder", "com.apple.Notes",
                                      "com.example.Sketch"])"));
  // One write of the pinned list, one restart of the Dock.
  EXPECT_EQ(state["dock"]["restarts"], 1);
}

TEST_F(ScenarioRunTest, AnAppDroppedOnItsOwnPinnedTileRestartsTheDockOnce) {
  const auto early =
      run({"--scenario", scenario("app_dropped_on_its_tile.json"), "--dump", path("early.json")});
  ASSERT_EQ(early.status, kExitCompleted) << early.err;
  const auto before = readJSON(path("early.json"));
  EXPECT_TRUE(before["timelineErrors"].empty()) << before["timelineErrors"];
  ASSERT_EQ(before["drags"].size(), 1u);
  EXPECT_EQ(before["drags"][0]["operation"], "copy");
  EXPECT_EQ(before["dock"]["restarts"], 0);

  const auto o = run({"--scenario", scenario("app_dropped_on_its_tile.json"), "--run", "4",
                      "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  EXPECT_EQ(state["dock"]["restarts"], 1);
  EXPECT_EQ(state["bars"][0]["sections"]["pinned"],
            nlohmann::json::parse(R"(["com.apple.finder", "com.apple.Safari", "com.apple.mail"])"));
}

// Two documents from the Finder whose providers answer half a second after
// being asked, dropped on Mail's tile: the drop is taken at once, and the
// documents open with Mail once both providers have answered, one after the
// other.
TEST_F(ScenarioRunTest, AFinderDropIsTakenAtOnceAndOpensWhenItsProvidersHaveAnswered) {
  const auto early = run({"--scenario", scenario("drop_waits_for_providers.json"), "--run", "1.9",
                          "--dump", path("early.json")});
  ASSERT_EQ(early.status, kExitCompleted) << early.err;
  const auto before = readJSON(path("early.json"));
  EXPECT_TRUE(before["timelineErrors"].empty()) << before["timelineErrors"];
  ASSERT_EQ(before["drags"].size(), 1u);
  EXPECT_EQ(before["drags"][0]["operation"], "copy");
  EXPECT_TRUE(before["opened"].empty()) << before["opened"];

  const auto o = run({"--scenario", scenario("drop_waits_for_providers.json"), "--home",
                      path("home"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  const std::string home = "file://" + path("home");
  EXPECT_EQ(state["opened"],
            nlohmann::json::array({home + "/Documents/report.txt", home + "/Documents/notes.txt",
                                   "/Applications/Mail.app"}));
}

// A delay longer than the clock can hold never comes within the run: the
// drop is taken and waits, and nothing opens.
TEST_F(ScenarioRunTest, AProviderThatAnswersPastTheClocksRangeIsNeverActedOn) {
  const auto o = run(
      {"--scenario", scenario("drop_provider_never_answers.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  ASSERT_EQ(state["drags"].size(), 1u);
  EXPECT_EQ(state["drags"][0]["operation"], "copy");
  EXPECT_TRUE(state["opened"].empty()) << state["opened"];
}

}  // namespace
}  // namespace strandle
