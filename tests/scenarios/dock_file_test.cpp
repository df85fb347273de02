// Notes.app dropped on the bar while the Dock's preferences file is there
// but cannot be read: the pin stays on the bar past its write and the next
// reads, nothing is written over the file, the Dock is not restarted (its
// tiles and its strip stay as the bar set them), and the log says why once.
// A file that reads but holds no pinned apps, or a link to nothing in its
// place, is written with the pin, and the Dock restarted, as ever.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dock/dock_preferences.h"
#include "scenario_fixture.h"
#include "unreadable_dock_files.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

class DockFileRunTest : public ScenarioRunTest {
 protected:
  static std::string dockFile(const std::string& home) {
    return home + "/Library/Preferences/com.apple.dock.plist";
  }
  // What lies at the Dock file's place: its bytes, or a mark for a folder.
  static std::string contents(const std::string& path) {
    if (fs::is_directory(path)) return "(a folder)";
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Runs the desk until `seconds` on a home whose Dock file `make` made.
  nlohmann::json runOn(const std::string& name, void (*make)(const std::string&),
                       const std::string& seconds) {
    const std::string home = path(name);
    fs::create_directories(home + "/Library/Preferences");
    if (make) make(dockFile(home));
    const auto o =
        run({"--scenario", scenario("notes_pinned_on_dock_file.json"), "--home", home, "--run",
             seconds, "--dump", path(name + ".json"), "--log", path(name + ".log")});
    EXPECT_EQ(o.status, kExitCompleted) << o.err;
    return readJSON(path(name + ".json"));
  }
  int linesWith(const std::string& name, const std::string& text) {
    std::ifstream log(path(name + ".log"));
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(DockFileRunTest, AnUnreadableDockFileKeepsTheDroppedPinAndTheDockAsTheyAre) {
  for (const auto& file : testing_support::unreadableDockFiles()) {
    SCOPED_TRACE(file.name);
    const std::string name = file.name;
    // The Dock as the bar set it, before the drop.
    const auto early = runOn(name + "-early", file.make, "0.9");
    const auto dump = runOn(name, file.make, "4.5");
    EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
    EXPECT_EQ(dump["bars"][0]["sections"]["pinned"],
              nlohmann::json::parse(R"(["com.apple.finder", "com.apple.Notes"])"));
    EXPECT_EQ(dump["dock"]["restarts"], 0);
    EXPECT_EQ(dump["dock"]["tilePixels"], early["dock"]["tilePixels"]);
    EXPECT_EQ(dump["dock"]["strips"], early["dock"]["strips"]);
    file.make(path(name + "-as-made"));
    EXPECT_TRUE(contents(dockFile(path(name))) == contents(path(name + "-as-made")));
    EXPECT_EQ(linesWith(name, "com.apple.dock.plist could not be read"), 1);
  }
}

TEST_F(DockFileRunTest, ADockFileWithoutPinnedAppsIsWrittenWithTheDroppedPin) {
  const auto early = runOn("home-early", nullptr, "0.9");
  const auto dump = runOn("home", nullptr, "4.5");
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  EXPECT_EQ(dump["bars"][0]["sections"]["pinned"],
            nlohmann::json::parse(R"(["com.apple.finder", "com.apple.Notes"])"));
  EXPECT_EQ(dump["dock"]["restarts"], 1);
  EXPECT_EQ(dump["dock"]["persistent-apps"], nlohmann::json::parse(R"(["com.apple.Notes"])"));
  // The Dock comes back with the size the bar gave it, which it had stored.
  EXPECT_EQ(dump["dock"]["tilePixels"], early["dock"]["tilePixels"]);
  const auto tiles = preference(path("home"), "com.apple.dock", "persistent-apps");
  ASSERT_TRUE(tiles && tiles->array());
  ASSERT_EQ(tiles->array()->size(), 1u);
  EXPECT_EQ(DockPreferences::bundleIdentifier((*tiles->array())[0]), "com.apple.Notes");
  EXPECT_EQ(linesWith("home", "could not be read"), 0);
}

// A Dock file that links to nothing, or a loop of links, holds no file. A
// run on such a home starts with the link in place; the program reads no
// pinned apps from it, the pin is written, which makes the file, the Dock
// restarts once, and the next start on that home shows the pin.
TEST_F(DockFileRunTest, ADockFileThatLinksToNothingIsWrittenWithTheDroppedPin) {
  for (const auto& link : testing_support::linksToNoFile()) {
    SCOPED_TRACE(link.name);
    const std::string name = link.name;
    const auto dump = runOn(name, link.make, "4.5");
    EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
    EXPECT_EQ(dump["bars"][0]["sections"]["pinned"],
              nlohmann::json::parse(R"(["com.apple.finder", "com.apple.Notes"])"));
    EXPECT_EQ(dump["dock"]["restarts"], 1);
    EXPECT_EQ(dump["dock"]["persistent-apps"], nlohmann::json::parse(R"(["com.apple.Notes"])"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dockFile(path(name)))));
    EXPECT_EQ(linesWith(name, "could not be read"), 0);

    // The next start, on a desk that leaves the Dock's file as it finds it.
    std::ofstream(path("again.json")) << R"({"apps": [{"bundle": "com.apple.Notes",
        "name": "Notes", "path": "/Applications/Notes.app", "running": false}]})";
    const auto o = run({"--scenario", path("again.json"), "--home", path(name), "--run", "1",
                        "--dump", path(name + "-again.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    const auto again = readJSON(path(name + "-again.json"));
    EXPECT_EQ(again["bars"][0]["sections"]["pinned"],
              nlohmann::json::parse(R"(["com.apple.finder", "com.apple.Notes"])"));
    EXPECT_EQ(again["dock"]["persistent-apps"], nlohmann::json::parse(R"(["com.apple.Notes"])"));
  }
}

}  // namespace
}  // namespace strandle
