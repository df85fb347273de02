// Every text and symbol the program shows stands out from what lies beneath
// it, in the light appearance and in the dark one: the bar, each tool's
// panel, a stack, the window cards, a tip and every settings pane, opened on
// one small desk and measured from the pixels of the display (--ink).

#include <fstream>
#include <string>

#include <fmt/format.h>

#include "scenario_fixture.h"

namespace strandle {
namespace {

// The least contrast ratio a text may have against what lies beneath it:
// the floor for large text and for the parts of controls.
constexpr double kTextFloor = 3;
// The least for a symbol: a white glyph on a tile of a bright system colour
// (orange, cyan) is read by its shape and colour, not by its lightness alone.
constexpr double kSymbolFloor = 2;

struct Case {
  const char* name;
  // The program's window it is about, which must show some ink.
  const char* window;
  // What the user does on the desk before the ink is measured.
  const char* timeline;
};

const Case kCases[] = {
    {"Bar", "bar", R"([])"},
    {"Widgets", "widgets", R"([{"at": 1, "do": "click", "target": "Widgets"}])"},
    {"Clipboard", "clipboard",
     R"([{"at": 0.5, "do": "copy", "app": "com.example.Editor", "text": "Hello"},
                      {"at": 1, "do": "click", "target": "Clipboard"}])"},
    {"Cleaner", "xcode", R"([{"at": 1, "do": "click", "target": "Xcode DerivedData"}])"},
    {"KeepAwake", "keepAwake", R"([{"at": 1, "do": "click", "target": "Keep Awake"}])"},
    {"KeepAwakeOn", "keepAwake", R"([{"at": 1, "do": "click", "target": "Keep Awake"},
                        {"at": 1.5, "do": "click", "target": "1h"}])"},
    {"Stack", "stack", R"([{"at": 1, "do": "click", "target": "Downloads"}])"},
    {"Cards", "cards", R"([{"at": 1, "do": "hover", "target": "Editor"}])"},
    {"Tip", "tip", R"([{"at": 1, "do": "hover", "target": "Strandle Settings"}])"},
    {"SettingsGeneral", "settings", R"([{"at": 1, "do": "click", "target": "Strandle Settings"},
                            {"at": 1.5, "do": "click", "target": "General"}])"},
    {"SettingsAppearance", "settings", R"([{"at": 1, "do": "click", "target": "Strandle Settings"},
                               {"at": 1.5, "do": "click", "target": "Appearance"}])"},
    {"SettingsIndicators", "settings", R"([{"at": 1, "do": "click", "target": "Strandle Settings"},
                               {"at": 1.5, "do": "click", "target": "Indicators"}])"},
    {"SettingsFavorites", "settings", R"([{"at": 1, "do": "click", "target": "Strandle Settings"},
                              {"at": 1.5, "do": "click", "target": "Favorites"}])"},
    {"SettingsTools", "settings", R"([{"at": 1, "do": "click", "target": "Strandle Settings"},
                          {"at": 1.5, "do": "click", "target": "Tools"}])"},
    {"SettingsPermissions", "settings", R"([{"at": 1, "do": "click", "target": "Strandle Settings"},
                                {"at": 1.5, "do": "click", "target": "Permissions"}])"},
    {"SettingsAbout", "settings", R"([{"at": 1, "do": "click", "target": "Strandle Settings"},
                          {"at": 1.5, "do": "click", "target": "About"}])"},
};

class InkTest : public ScenarioRunTest,
                public testing::WithParamInterface<std::tuple<Case, const char*>> {};

TEST_P(InkTest, EveryTextAndSymbolStandsOutFromWhatLiesBeneathIt) {
  const auto& [c, appearance] = GetParam();
  nlohmann::json desk = readJSON(scenario("ink_desk.json"));
  desk["system"]["appearance"] = appearance;
  desk["timeline"] = nlohmann::json::parse(c.timeline);
  desk["run"] = 3;
  std::ofstream(path("desk.json")) << desk.dump();

  const Outcome o = run(
      {"--scenario", path("desk.json"), "--ink", path("ink.json"), "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  EXPECT_TRUE(readJSON(path("state.json"))["timelineErrors"].empty());
  const nlohmann::json ink = readJSON(path("ink.json"));
  ASSERT_TRUE(ink.is_array());

  std::string faint;
  bool shown = false;
  for (const auto& s : ink) {
    shown = shown || s["window"] == c.window;
    const double floor = s["kind"] == "Symbol" ? kSymbolFloor : kTextFloor;
    if (s["contrast"].get<double>() < floor) faint += s.dump() + "\n";
  }
  EXPECT_TRUE(shown) << c.window << " shows no text or symbol";
  EXPECT_TRUE(faint.empty()) << faint;
}

std::string caseName(const testing::TestParamInfo<InkTest::ParamType>& info) {
  const auto& [c, appearance] = info.param;
  return fmt::format("{}_{}", c.name, appearance);
}

INSTANTIATE_TEST_SUITE_P(Desks, InkTest,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values("light", "dark")),
                         caseName);

}  // namespace
}  // namespace strandle
