// The desk's light or dark appearance, switched on the timeline, and views
// aimed at by their accessibility labels.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenario_fixture.h"
#include "ui/color.h"

namespace strandle {
namespace {

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The clipboard panel's layout as the run left it.
std::string clipboardLayout(const std::string& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("clipboard", 0) == 0) all += readText(entry.path());
  return all;
}

// A text card lies on ruled paper: cream in light, a dark warm grey once the
// Mac switches to dark at 2.5 s, without the panel being opened again.
TEST_F(ScenarioRunTest, TheClipboardsPaperTurnsDarkWhenTheMacDoes) {
  const std::string light = ui::Color::rgb(1.0, 0.99, 0.93).hexString();
  const std::string dark = ui::Color::rgb(0.24, 0.23, 0.21).hexString();
  struct Case {
    const char* run;
    std::string shown, gone;
  };
  for (const Case& c : {Case{"2.4", light, dark}, Case{"3", dark, light}}) {
    SCOPED_TRACE(c.run);
    const std::string layouts = path(std::string("layouts-") + c.run);
    const Outcome o = run({"--scenario", scenario("dark_clipboard.json"), "--run", c.run,
                           "--layouts", layouts, "--dump", path("state.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    EXPECT_TRUE(readJSON(path("state.json"))["timelineErrors"].empty());
    const std::string layout = clipboardLayout(layouts);
    ASSERT_FALSE(layout.empty());
    EXPECT_NE(layout.find(c.shown), std::string::npos) << layout;
    EXPECT_EQ(layout.find(c.gone), std::string::npos) << layout;
  }
}

TEST_F(ScenarioRunTest, AnAppearanceThatIsNeitherLightNorDarkIsRefused) {
  std::ofstream(path("bad.json")) << R"({"system": {"appearance": "dusk"}})";
  const Outcome o = run({"--scenario", path("bad.json"), "--dump", path("state.json")});
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("system.appearance"), std::string::npos) << o.err;
}

// The stack of Downloads opens, and its cell for report.txt is clicked by
// the file's name: the file opens.
TEST_F(ScenarioRunTest, AStackCellIsClickedByItsFilesName) {
  const Outcome o = run({"--scenario", scenario("stack_file_click.json"), "--home", path("home"),
                         "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  EXPECT_TRUE(state["timelineErrors"].empty()) << state["timelineErrors"];
  EXPECT_NE(state["opened"].dump().find(path("home") + "/Downloads/report.txt"), std::string::npos)
      << state["opened"];
}

// The sidebar row of the pane shown carries the selected trait, and only it.
TEST_F(ScenarioRunTest, TheDumpNamesTheSettingsPaneThatIsSelected) {
  const Outcome o = run({"--scenario", scenario("settings_session.json"), "--home", path("home"),
                         "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  const auto state = readJSON(path("state.json"));
  bool found = false;
  for (const auto& panel : state["panels"]) {
    if (panel["kind"] != "settings") continue;
    found = true;
    ASSERT_TRUE(panel.contains("selected")) << panel;
    const auto& selected = panel["selected"];
    EXPECT_NE(std::find(selected.begin(), selected.end(), "General"), selected.end()) << selected;
    EXPECT_EQ(std::find(selected.begin(), selected.end(), "Tools"), selected.end()) << selected;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace strandle
