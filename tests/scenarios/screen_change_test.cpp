// A screen that comes or goes while the user is in the middle of something
// closes the bars' windows and makes them again. A drag resting over the
// bar goes on over the new bar and its drop still lands; an open stack, the
// previews and a tip live through it. Each desk has a second display that
// goes while something is under way; the same desk with that display
// coming at that moment instead is run too.

#include <filesystem>
#include <fstream>
#include <functional>

#include "scenario_fixture.h"

namespace strandle {
namespace {

// The desk with its second display connected at the time it was
// disconnected, instead of there from the start.
nlohmann::json connectingInstead(nlohmann::json desk) {
  nlohmann::json second = desk["displays"][1];
  desk["displays"].erase(1);
  for (auto& action : desk["timeline"])
    if (action["do"] == "disconnectDisplay") {
      second["at"] = action["at"];
      second["do"] = "connectDisplay";
      action = second;
    }
  return desk;
}

// The program's panel of that kind in the dump (null when there is none).
nlohmann::json panelOfKind(const nlohmann::json& state, const std::string& kind) {
  for (const auto& p : state["panels"])
    if (p["kind"] == kind) return p;
  return nullptr;
}

struct Case {
  const char* name;
  const char* desk;
  // What the dump and the home folder show after the run.
  std::function<void(const nlohmann::json& state, const std::string& home)> check;
};

const Case kCases[] = {
    {"AppTile", "screen_change_app_drag.json",
     [](const nlohmann::json& state, const std::string&) {
       ASSERT_EQ(state["drags"].size(), 1u);
       EXPECT_EQ(state["drags"][0]["operation"], "move");
       // Entered Notes before the change and Safari on the new bar after it.
       EXPECT_EQ(state["bars"][0]["sections"]["pinned"],
                 nlohmann::json::parse(R"(["com.apple.finder", "com.apple.TextEdit",
                                           "com.apple.Safari", "com.apple.Notes"])"));
     }},
    {"Favorite", "screen_change_favorite_drag.json",
     [](const nlohmann::json& state, const std::string& home) {
       ASSERT_EQ(state["drags"].size(), 1u);
       EXPECT_EQ(state["drags"][0]["operation"], "move");
       // Dropped on the new bar's Trash: the favourite is gone, its folder stays.
       EXPECT_EQ(state["bars"][0]["sections"]["favorites"], nlohmann::json::array());
       EXPECT_TRUE(std::filesystem::exists(home + "/Downloads/report.txt"));
     }},
    {"FinderFile", "screen_change_file_drag.json",
     [](const nlohmann::json& state, const std::string& home) {
       ASSERT_EQ(state["drags"].size(), 1u);
       EXPECT_EQ(state["drags"][0]["operation"], "move");
       // Resting on TextEdit's tile brought it forward; the drop trashed the file.
       EXPECT_EQ(state["frontmost"], "com.apple.TextEdit");
       EXPECT_TRUE(std::filesystem::exists(home + "/.Trash/report.txt"));
       EXPECT_FALSE(std::filesystem::exists(home + "/Documents/report.txt"));
     }},
    {"StackAndMenus", "screen_change_stack_menu.json",
     [](const nlohmann::json& state, const std::string& home) {
       // An app's menu and a file's menu before the change; the stack opened
       // before it still opens its file after it.
       EXPECT_EQ(state["menusShown"].size(), 2u);
       EXPECT_EQ(state["opened"],
                 nlohmann::json::array({"file://" + home + "/Downloads/report.txt"}));
     }},
    {"Previews", "screen_change_previews.json",
     [](const nlohmann::json& state, const std::string&) {
       // Shown again over the new bar's tile; the cards that fell away
       // when the pointer left are faded out and say nothing.
       const auto cards = panelOfKind(state, "cards");
       ASSERT_FALSE(cards.is_null()) << state["panels"];
       EXPECT_EQ(cards["visible"], true);
       EXPECT_EQ(cards["labels"], nlohmann::json::array({"Plans", "Notes"}));
     }},
    {"Tip", "screen_change_tip.json",
     [](const nlohmann::json& state, const std::string&) {
       const auto tip = panelOfKind(state, "tip");
       ASSERT_FALSE(tip.is_null()) << state["panels"];
       EXPECT_EQ(tip["visible"], true);
     }},
};

class ScreenChangeTest : public ScenarioRunTest,
                         public testing::WithParamInterface<std::tuple<Case, bool>> {};

TEST_P(ScreenChangeTest, TheRunGoesOnAndWhatWasUnderWayFinishes) {
  const auto& [c, connecting] = GetParam();
  nlohmann::json desk = readJSON(scenario(c.desk));
  if (connecting) desk = connectingInstead(std::move(desk));
  std::ofstream(path("desk.json")) << desk.dump();
  const std::string home = path("home");
  std::filesystem::create_directories(home);

  const Outcome o =
      run({"--scenario", path("desk.json"), "--dump", path("state.json"), "--home", home});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  EXPECT_EQ(state["bars"].size(), connecting ? 2u : 1u);
  c.check(state, home);
}

INSTANTIATE_TEST_SUITE_P(Desks, ScreenChangeTest,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Connected" : "Disconnected");
                         });

}  // namespace
}  // namespace strandle
