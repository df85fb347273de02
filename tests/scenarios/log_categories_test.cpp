// The program writes its log under one subsystem in four categories, each at
// its own levels: "Diagnostics" and "SpaceSwitch" at the default level,
// "Preview" at the debug level, "DockStore" at the default level with the
// debug lines of clicks and the error of a failed open. A busy desk writes
// nothing else, and the lines of the program's repairs (a broken settings
// file, a refused DerivedData folder, an unreadable saved Dock profile, an
// item the Trash refuses) go to "Diagnostics".

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "busy_hour.h"
#include "scenario_fixture.h"

namespace strandle {
namespace {

const std::map<std::string, std::set<base::LogLevel>> kLevels = {
    {"Diagnostics", {base::LogLevel::defaultLevel}},
    {"DockStore", {base::LogLevel::defaultLevel, base::LogLevel::debug, base::LogLevel::error}},
    {"Preview", {base::LogLevel::debug}},
    {"SpaceSwitch", {base::LogLevel::defaultLevel}},
};

TEST(LogCategoriesTest, ABusyDeskWritesEveryLineInOneOfTheFourCategoriesAtItsLevels) {
  busy::BusyDesk desk;
  const auto perform = [&desk](const std::string& fields) {
    sim::TimelineAction action;
    action.fields = nlohmann::json::parse(fields);
    action.action = action.fields["do"].get<std::string>();
    action.place = fields;
    desk.mac().perform(action);
  };
  const auto advance = [](double seconds) {
    base::Scheduler::current().advanceBy(base::Seconds(seconds));
  };
  desk.runMinute();
  // Besides the busy minutes: the cards of an app with two windows, a click
  // on an app's icon and an app that asks for attention.
  perform(R"({"do": "launch", "bundle": "com.example.Sketch"})");
  for (const char* title : {"A", "B"})
    perform(fmt::format(R"({{"do": "openWindow", "bundle": "com.example.Sketch", "title": "{}",
                            "frame": [300, 200, 700, 500], "space": 1}})",
                        title));
  advance(2);
  perform(R"({"do": "hover", "target": "Sketch"})");
  advance(2);
  perform(R"({"do": "click", "target": "Sketch"})");
  perform(R"({"do": "dockBounce", "bundle": "com.apple.mail", "on": true})");
  desk.runMinute();
  for (const auto& e : desk.errors()) ADD_FAILURE() << e;
  const auto& entries = desk.mac().logEntries();
  ASSERT_LT(entries.size(), sim::SimulatedMac::kLogEntriesKept) << "every line of the run is kept";
  std::set<std::string> written;
  for (const auto& e : entries) {
    EXPECT_EQ(e.subsystem, "com.tarnell.Morvane") << e.message;
    const auto levels = kLevels.find(e.category);
    if (levels == kLevels.end()) {
      ADD_FAILURE() << "[" << e.category << "] " << e.message;
      continue;
    }
    EXPECT_TRUE(levels->second.contains(e.level))
        << "[" << e.category << "] level " << static_cast<int>(e.level) << ": " << e.message;
    written.insert(e.category);
  }
  // The desk is busy enough to write in each of them.
  EXPECT_EQ(written, (std::set<std::string>{"Diagnostics", "DockStore", "Preview", "SpaceSwitch"}));
}

class LogCategoriesRunTest : public ScenarioRunTest {};

TEST_F(LogCategoriesRunTest, TheLinesOfTheProgramsRepairsGoToDiagnostics) {
  struct Row {
    std::string name;
    std::string desk;
    std::string line;  // the start of the message
  };
  const std::string outside = path("outside");
  std::filesystem::create_directories(outside);
  std::ofstream(outside + "/notes.txt") << "not the user's";
  const std::vector<Row> rows = {
      {"BrokenSettingsFile",
       R"({"files": {"Library/Preferences/com.tarnell.Morvane.plist": {"text": "not a list"}}})",
       "the settings file com.tarnell.Morvane.plist could not be read; kept as "},
      {"DerivedDataInTheHome",
       R"({"defaults": {"com.apple.dt.Xcode": {"IDECustomDerivedDataLocation": "~"},
                        "com.tarnell.Morvane": {"xcodeCleansLeftovers": true}}})",
       "DerivedData location \""},
      {"UnreadableSavedProfile",
       R"({"defaults": {"com.tarnell.Morvane": {"savedDockProfile": "a string, not data"}},
           "timeline": [{"at": 2, "do": "quit"}]})",
       "The saved Dock profile could not be read; it is kept under "},
      // A file in a folder of the home that links outside it.
      {"TrashRefuses",
       R"({"timeline": [{"at": 1, "do": "drag", "files": ["Linked/notes.txt"],
                         "from": [300, 500], "toTarget": "Trash"}]})",
       "could not move to the Trash "},
  };
  const std::regex kLine(R"(^\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\d \[(\w+)\] (.*)$)");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string home = path(row.name + "-home");
    std::filesystem::create_directories(home);
    std::filesystem::create_directory_symlink(outside, home + "/Linked");
    const std::string desk = path(row.name + ".json");
    std::ofstream(desk) << row.desk;
    const std::string log = path(row.name + ".log");
    const std::string dump = path(row.name + "-state.json");
    const auto o =
        run({"--scenario", desk, "--home", home, "--run", "4", "--log", log, "--dump", dump});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    EXPECT_TRUE(readJSON(dump)["timelineErrors"].empty());
    std::ifstream in(log);
    int repairs = 0;
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
      EXPECT_TRUE(kLevels.contains(m[1])) << line;
      repairs += m[1] == "Diagnostics" && m[2].str().starts_with(row.line);
    }
    EXPECT_EQ(repairs, 1);
  }
}

}  // namespace
}  // namespace strandle
