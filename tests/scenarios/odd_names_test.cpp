// File names that are not UTF-8 (a name may hold any byte but "/" and NUL):
// shown in an open stack, kept as a favourite and as a clipboard entry, they
// end no run. The dump and the log are written, the name's odd byte as U+FFFD.

#include <filesystem>
#include <fstream>

#include "platform/plist.h"
#include "scenarios/scenario_fixture.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOddName = "caf\xFF.txt";
constexpr const char* kShown = "caf\uFFFD.txt";

class OddNamesTest : public ScenarioRunTest {
 protected:
  // A home with the odd file in Downloads and in Documents, the Documents one
  // a favourite of its own and a clipboard entry.
  std::string prepareHome() {
    const std::string home = path("home");
    for (const char* folder : {"Downloads", "Documents"}) {
      fs::create_directories(home + "/" + folder);
      std::ofstream(home + "/" + folder + "/" + kOddName) << "text";
    }
    const std::string oddURL = "file://" + home + "/Documents/caf%FF.txt";
    const std::string shelf = R"([{"id":"A","items":[{"folder":{"_0":{"url":"file://)" + home +
                              R"(/Downloads/","arrangement":1,"layout":2}}}]},)" +
                              R"({"id":"B","items":[{"file":{"_0":")" + oddURL + R"("}}]}])";
    fs::create_directories(home + "/Library/Preferences");
    platform::PlistDict defaults;
    defaults["shelf"] = platform::PlistData(shelf.begin(), shelf.end());
    EXPECT_TRUE(platform::writePlistFile(home + "/Library/Preferences/com.tarnell.Morvane.plist",
                                         platform::PlistValue(std::move(defaults))));
    const std::string clipboard = home + "/Library/Application Support/Morvane/Clipboard";
    fs::create_directories(clipboard);
    std::ofstream(clipboard + "/history.json")
        << R"([{"id":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9","date":787400000,)"
        << R"("content":{"files":{"_0":[")" << oddURL << R"("]}},"key":"files:odd"}])";
    return home;
  }

  // The desk with one click, on `target`, at 1 s.
  std::string deskClicking(const std::string& target) {
    auto desk = readJSON(scenario("odd_names_desk.json"));
    desk["timeline"] = {{{"at", 1.0}, {"do", "click"}, {"target", target}}};
    const std::string file = path(target + ".json");
    std::ofstream(file) << desk.dump();
    return file;
  }

  static bool mentions(const nlohmann::json& value, const std::string& text) {
    if (value.is_string()) return value.get<std::string>().find(text) != std::string::npos;
    for (const auto& item : value)
      if (mentions(item, text)) return true;
    return false;
  }
};

TEST_F(OddNamesTest, AStackAFavouriteAndAClipboardEntryWithANameThatIsNotUTF8EndNoRun) {
  // "Downloads" opens the stack that lists the file; "Clipboard" the panel
  // that shows the entry. The favourite is on the bar in both.
  for (const std::string target : {"Downloads", "Clipboard"}) {
    SCOPED_TRACE(target);
    fs::remove_all(path("home"));
    const std::string home = prepareHome();
    const auto o = run({"--scenario", deskClicking(target), "--home", home, "--dump",
                        path(target + "-state.json"), "--log", path(target + ".log")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    EXPECT_TRUE(fs::exists(path(target + ".log")));
    const auto dump = readJSON(path(target + "-state.json"));
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
    EXPECT_EQ(dump["bars"][0]["sections"]["favorites"][1],
              nlohmann::json::array({home + "/Documents/" + kShown}));
    bool shown = false;
    for (const auto& panel : dump["panels"])
      if (panel.value("visible", false) && mentions(panel["labels"], kShown)) shown = true;
    EXPECT_TRUE(shown) << dump["panels"];

    // The stored forms still read: the favourite and the entry name the file itself.
    const auto shelf = preference(home, "com.tarnell.Morvane", "shelf");
    ASSERT_TRUE(shelf && shelf->isData());
    EXPECT_NE(std::string(shelf->data()->begin(), shelf->data()->end()).find("caf%FF.txt"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace strandle
