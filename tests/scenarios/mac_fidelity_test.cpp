// Whole runs on the parts of the simulated Mac that the program depends on:
// a menu's Option alternate chosen while the user holds Option, an app
// relaunching onto a Space whose display went, a resting drag's destination
// hearing it again, a drag that is no hover, and a Trash the program may not
// read.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "scenario_fixture.h"

namespace strandle {
namespace {

// The node of a layout dump whose line holds `label`, with every node below it.
std::string layoutSubtree(const std::string& file, const std::string& label) {
  std::ifstream in(file);
  std::string line, subtree;
  std::size_t depth = std::string::npos;
  while (std::getline(in, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (depth != std::string::npos) {
      if (indent <= depth) break;
      subtree += line + "\n";
    } else if (line.find("label=\"" + label + "\"") != std::string::npos) {
      depth = indent;
      subtree = line + "\n";
    }
  }
  return subtree;
}

TEST_F(ScenarioRunTest, ForceQuitCanBeChosenOnlyWhileOptionIsHeld) {
  const Outcome o = run({"--scenario", scenario("held_option.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  std::set<std::string> running;
  for (const auto& w : state["windows"]) running.insert(w["bundle"].get<std::string>());
  EXPECT_TRUE(running.count("com.apple.mail"));     // no Option: only Quit was shown
  EXPECT_FALSE(running.count("com.apple.Safari"));  // Option held: Force Quit in its place
  const auto& menus = state["menuItemsShown"];
  ASSERT_EQ(menus.size(), 2u) << menus;
  const auto titles = [](const nlohmann::json& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu) out.push_back(item["title"]);
    return out;
  };
  EXPECT_EQ(titles(menus[0]).back(), "Quit");
  EXPECT_EQ(titles(menus[1]).back(), "Force Quit");
  EXPECT_EQ(menus[1].back()["enabled"], true);
}

TEST_F(ScenarioRunTest, AnAppRelaunchingOntoASpaceWhoseDisplayWentOpensOnTheMainDisplay) {
  const Outcome o =
      run({"--scenario", scenario("relaunch_gone_display.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  ASSERT_EQ(state["windows"].size(), 1u) << state["windows"];
  EXPECT_EQ(state["windows"][0]["title"], "Draft");
  EXPECT_EQ(state["windows"][0]["space"], 1);
  EXPECT_EQ(state["windows"][0]["onScreen"], true);
}

// What a check can aim at in a panel: its level and the labels of its views.
TEST_F(ScenarioRunTest, TheDumpShowsEachPanelsLevelAndTheLabelsOfAVisibleOne) {
  const Outcome o =
      run({"--scenario", scenario("clipboard_labels.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  for (const auto& panel : state["panels"]) {
    SCOPED_TRACE(panel.dump());
    EXPECT_TRUE(panel["level"].is_number_integer());
    EXPECT_EQ(panel.contains("labels"), panel["visible"].get<bool>());
    if (panel["kind"] == "clipboard") {
      EXPECT_EQ(panel["labels"],
                nlohmann::json::array({"Clear the clipboard history", "Hello, now"}));
    }
  }
}

// The drag starts at 1 s, rests 0.5 s on its way and 1 s on Downloads: it
// is released at 2.5 s, with the button held all the while.
TEST_F(ScenarioRunTest, ADragThatRestsIsReleasedOnlyAfterItsRests) {
  struct Case {
    const char* run;
    bool released;
  };
  for (const Case& c : {Case{"2.4", false}, Case{"2.6", true}}) {
    SCOPED_TRACE(c.run);
    const Outcome o = run({"--scenario", scenario("drag_rests.json"), "--run", c.run, "--home",
                           path(std::string("home-") + c.run), "--dump", path("state.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto state = readJSON(path("state.json"));
    EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
    EXPECT_EQ(state["drags"].size(), c.released ? 1u : 0u) << state["drags"];
    const std::string report = path(std::string("home-") + c.run) + "/Documents/report.txt";
    const auto& favorites = state["bars"][0]["sections"]["favorites"];
    EXPECT_EQ(favorites.dump().find(report) != std::string::npos, c.released) << favorites;
  }
}

// Safari runs with its window "Start". The pointer hovering its tile shows
// the window cards; a Finder drag resting on the tile from 1 s to 4 s shows
// none while the button is held, as the tile's tracking area hears nothing
// then, and once the button is let go over the tile the area catches up and
// the cards come.
TEST_F(ScenarioRunTest, ADragRestingOnATileShowsNoWindowCardsWhereAHoverDoes) {
  const struct Case {
    const char* name;
    bool hover;
    const char* run;
    bool shown;
  } cases[] = {{"Hover", true, "2.5", true},
               {"DragResting", false, "3.5", false},
               {"DragReleased", false, "6", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in(scenario("drag_rests_on_tile.json"));
    auto desk = nlohmann::json::parse(in);
    if (c.hover)
      desk["timeline"] =
          nlohmann::json::array({{{"at", 1.0}, {"do", "hover"}, {"target", "Safari"}}});
    std::ofstream(path("desk.json")) << desk.dump();
    const Outcome o = run({"--scenario", path("desk.json"), "--run", c.run, "--home",
                           path(std::string("home-") + c.name), "--dump", path("state.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto state = readJSON(path("state.json"));
    EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
    bool shown = false;
    for (const auto& panel : state["panels"])
      if (panel["kind"] == "cards" && panel["visible"] == true)
        shown = panel["labels"] == nlohmann::json::array({"Start"});
    EXPECT_EQ(shown, c.shown) << state["panels"];
  }
}

// Quick Look is a window of the program while it shows: at the level the
// file menu gave it, the key window, so the menu's focus rule leaves the
// program in front; a click in it leaves the stack open; the user closes it.
TEST_F(ScenarioRunTest, QuickLookIsAKeyWindowOfTheProgramUntilClosed) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "shown");
    std::vector<std::string> arguments = {"--scenario", scenario("quick_look.json"),
                                          "--home",     path(closed ? "home-closed" : "home-shown"),
                                          "--dump",     path("state.json")};
    if (closed) {
      std::ifstream in(scenario("quick_look.json"));
      auto desk = nlohmann::json::parse(in);
      desk["timeline"].push_back({{"at", 2.8}, {"do", "closeQuickLook"}});
      std::ofstream(path("closed.json")) << desk.dump();
      arguments[1] = path("closed.json");
    }
    const Outcome o = run(arguments);
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto state = readJSON(path("state.json"));
    EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
    const auto& quickLook = state["quickLook"];
    ASSERT_TRUE(quickLook.is_object()) << state.dump();
    EXPECT_EQ(quickLook["visible"], !closed);
    EXPECT_EQ(quickLook["level"], 23);  // the Dock's level and three
    EXPECT_EQ(quickLook["path"],
              path(closed ? "home-closed" : "home-shown") + "/Downloads/report.txt");
    // The program stays in front: the focus did not go back to TextEdit.
    EXPECT_NE(state["frontmost"], "com.apple.TextEdit");
    // The click in the panel left the stack open.
    bool stackShown = false;
    for (const auto& panel : state["panels"])
      stackShown = stackShown || (panel["kind"] == "stack" && panel["visible"] == true);
    EXPECT_TRUE(stackShown) << state["panels"];
  }
}

// A home may hold a folder where a preferences file belongs, as a user's
// can: the run goes on, the store reads it as unreadable, and nothing
// writes over it, the program's own settings nor the Dock's.
TEST_F(ScenarioRunTest, PreferencesThatAreFoldersAreUnreadableAndStand) {
  const std::string home = path("home");
  for (const char* domain : {"com.tarnell.Morvane", "com.apple.dock"}) {
    const auto folder =
        std::filesystem::path(home) / "Library/Preferences" / (domain + std::string(".plist"));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "kept.txt") << domain;
  }
  std::ofstream(path("desk.json")) << R"({"dock": {"tileSize": 0.6},
      "timeline": [{"at": 1, "do": "setDock", "orientation": 3}, {"at": 2, "do": "quit"}]})";
  const Outcome o =
      run({"--scenario", path("desk.json"), "--home", home, "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  for (const char* domain : {"com.tarnell.Morvane", "com.apple.dock"}) {
    SCOPED_TRACE(domain);
    const auto folder =
        std::filesystem::path(home) / "Library/Preferences" / (domain + std::string(".plist"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::ifstream in(folder / "kept.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), domain);
  }
}

// Safari's tile is dragged at 1 s right past its desktop's group and rests
// there until 2 s: the empty desktops' slots appear, the island re-centres
// and Desktop 3's slot comes to lie under the still pointer. The Mac tells
// the bar again 0.05 s into the rest, and the slot is marked; the release
// moves Safari's window there.
TEST_F(ScenarioRunTest, ASlotThatAppearsUnderARestingDragIsMarkedWithoutAMove) {
  const struct Case {
    const char* run;
    bool marked;
  } cases[] = {{"1.04", false}, {"1.06", true}, {"1.9", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    const std::string layouts = path(std::string("layouts-") + c.run);
    const Outcome o = run(
        {"--scenario", scenario("drag_rests_on_slot.json"), "--run", c.run, "--layouts", layouts});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const std::string slot = layoutSubtree(layouts + "/bar-1.txt", "Desktop 3");
    ASSERT_FALSE(slot.empty()) << "no slot for Desktop 3";
    EXPECT_EQ(slot.find("strokeBorder=") != std::string::npos, c.marked) << slot;
    // The other slot lies beside the pointer: never marked.
    EXPECT_EQ(layoutSubtree(layouts + "/bar-1.txt", "Desktop 2").find("strokeBorder="),
              std::string::npos);
  }
  const Outcome o = run({"--scenario", scenario("drag_rests_on_slot.json"), "--run", "2.5",
                         "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  ASSERT_EQ(state["drags"].size(), 1u) << state["drags"];
  EXPECT_EQ(state["drags"][0]["operation"], "move");
  for (const auto& w : state["windows"]) EXPECT_EQ(w["space"], w["title"] == "Start" ? 3 : 1) << w;
}

// A Trash holding a file that the program may not read shows as the empty
// Trash: the bar looks as it does over an empty Trash, and not as over the
// same file in a Trash it can read.
TEST_F(ScenarioRunTest, AnUnreadableTrashShowsEmptyInTheBar) {
  const auto picture = [&](const std::string& name, const char* desk) {
    std::ofstream(path(name + ".json")) << desk;
    const Outcome o =
        run({"--scenario", path(name + ".json"), "--run", "3", "--snapshots", path(name)});
    EXPECT_EQ(o.status, kExitCompleted) << o.err;
    std::ifstream in(path(name) + "/display-1.png", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string unreadable =
      picture("unreadable", R"({"files": {".Trash/old.txt": {"text": "old"}},
                                "trashReadable": false})");
  const std::string empty = picture("empty", "{}");
  const std::string full = picture("full", R"({"files": {".Trash/old.txt": {"text": "old"}}})");
  ASSERT_FALSE(unreadable.empty());
  EXPECT_TRUE(unreadable == empty);
  EXPECT_FALSE(unreadable == full);
}

// This process has a Mac app's 256 open files, as the program has: the
// Finder still empties a Trash holding a folder 300 levels deep, and a home
// holding one is still removed after the run.
TEST_F(ScenarioRunTest, DeepFoldersAreEmptiedAndRemovedWithTheMacsOpenFiles) {
  std::string deep;
  for (int level = 0; level < 300; ++level) deep += "d/";
  nlohmann::json desk = {
      {"permissions", {{"automation", true}}},
      {"files",
       {{".Trash/" + deep + "old.txt", {{"text", "old"}}},
        {"Documents/" + deep + "kept.txt", {{"text", "kept"}}}}},
      {"timeline",
       {{{"at", 1}, {"do", "answer"}, {"menu", "Empty Trash"}, {"alert", "Empty Trash"}},
        {{"at", 1}, {"do", "rightClick"}, {"target", "Trash"}}}},
      {"run", 3}};
  std::ofstream(path("deep.json")) << desk.dump();

  const std::string home = path("home");
  Outcome o = run({"--scenario", path("deep.json"), "--home", home, "--dump", path("kept.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  EXPECT_EQ(readJSON(path("kept.json"))["appleEventsSent"],
            nlohmann::json::parse(R"([["com.apple.finder", "fndr", "empt"]])"));
  EXPECT_TRUE(std::filesystem::is_empty(home + "/.Trash"));
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Documents/d/d/d"));

  o = run({"--scenario", path("deep.json"), "--dump", path("gone.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const std::string temporary = readJSON(path("gone.json"))["home"];
  EXPECT_FALSE(std::filesystem::exists(temporary)) << temporary;
}

}  // namespace
}  // namespace strandle
