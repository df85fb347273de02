// Every text and symbol the program shows stands out from what lies beneath
// it, in the light appearance and in the dark one: the bar (also with an
// empty desktop's slot during a drag), each tool's panel, a stack, the window
// cards and their screen-recording hint, a tip, every settings pane, the
// permissions window and the Quick Look panel, opened on one small desk and
// measured from the pixels of the display (--ink); and the tag dots of a
// file's menu, measured from the menu's pixels.

#include <cmath>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "scenario_fixture.h"
#include "ui/color.h"

namespace strandle {
namespace {

// The least contrast ratio a text may have against what lies beneath it:
// the floor for large text and for the parts of controls.
constexpr double kTextFloor = 3;
// The least for a symbol: a white glyph on a tile of a bright system colour
// (orange, cyan) is read by its shape and colour, not by its lightness alone.
constexpr double kSymbolFloor = 2;

// Colours whose lightness is not the appearance's: the running-dot colour
// (the user's pick) that a running tool's tile fills with and its symbol and
// chips are drawn in, the system orange and green that mark a removed
// project and a granted permission by their hue, and the system yellow of a
// file menu's tag dot, which, like its orange and green, is told by its hue.
// Ink in one of them, or on the dot colour, is not held to the floors.
const char* const kHueColors[] = {"#009BFE", "#FF9500", "#34C759", "#FFCC00"};

bool isNear(const std::string& hex, const char* hue) {
  const auto a = ui::Color::hex(hex), b = ui::Color::hex(hue);
  return a && b && std::abs(a->r - b->r) < 0.12 && std::abs(a->g - b->g) < 0.12 &&
         std::abs(a->b - b->b) < 0.12;
}

bool isInHueColor(const nlohmann::json& sample) {
  for (const char* hue : kHueColors)
    if (isNear(sample["ink"], hue)) return true;
  return isNear(sample["beneath"], kHueColors[0]);
}

// The desks move the pointer off the bar before the ink is measured: the
// pointer's glow is white in either appearance, and under a tool it lights
// the ground of the tool's symbol.
struct Case {
  const char* name;
  // The program's window it is about, which must show some ink.
  const char* window;
  // What the user does on the desk before the ink is measured.
  const char* timeline;
  // A text or symbol that window must show, when the row is about it.
  const char* shows = nullptr;
  // Changes to the desk (merged into it), when the row needs some.
  const char* desk = nullptr;
};

// Both permissions withheld: the permissions window is shown at start.
constexpr const char* kNoPermissions =
    R"({"permissions": {"accessibility": false, "screenRecording": false}})";

const Case kCases[] = {
    {"Bar", "bar", R"([])"},
    {"Widgets", "widgets", R"([{"at": 1, "do": "click", "target": "Widgets"},
                     {"at": 2, "do": "movePointer", "to": [700, 500]}])"},
    {"Clipboard", "clipboard",
     R"([{"at": 0.5, "do": "copy", "app": "com.example.Editor", "text": "Hello"},
                      {"at": 1, "do": "click", "target": "Clipboard"},
                     {"at": 2, "do": "movePointer", "to": [700, 500]}])"},
    {"Cleaner", "xcode", R"([{"at": 1, "do": "click", "target": "Xcode DerivedData"},
                     {"at": 2, "do": "movePointer", "to": [700, 500]}])"},
    {"KeepAwake", "keepAwake", R"([{"at": 1, "do": "click", "target": "Keep Awake"},
                     {"at": 2, "do": "movePointer", "to": [700, 500]}])"},
    {"KeepAwakeOn", "keepAwake", R"([{"at": 1, "do": "click", "target": "Keep Awake"},
                        {"at": 1.5, "do": "click", "target": "1h"},
                     {"at": 2, "do": "movePointer", "to": [700, 500]}])"},
    {"Stack", "stack", R"([{"at": 1, "do": "click", "target": "Downloads"},
                     {"at": 2, "do": "movePointer", "to": [700, 500]}])"},
    {"Cards", "cards", R"([{"at": 1, "do": "hover", "target": "Editor"}])"},
    {"Tip", "tip", R"([{"at": 1, "do": "hover", "target": "Downloads"}])"},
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
    // The drag is still resting on the slot of the empty second desktop
    // when the ink is measured; the drag's fly-back window, clear while the
    // drag runs, lies over the whole screen.
    {"DragOverEmptySlot", "bar",
     R"([{"at": 1, "do": "drag", "target": "Editor", "via": [{"to": [400, 36], "rest": 0.5}],
          "to": [163, 36], "rest": 5}])",
     "2"},
    {"Permissions", "permissions", R"([])", "Strandle needs two permissions", kNoPermissions},
    {"ScreenRecordingHint", "cards",
     R"([{"at": 0.5, "do": "click", "target": {"identifier": "done"}},
                                  {"at": 1, "do": "hover", "target": "Editor"}])",
     "Open Settings", R"({"permissions": {"screenRecording": false}})"},
    {"QuickLook", "quickLook", R"([{"at": 1, "do": "click", "target": "Downloads"},
                        {"at": 1.5, "do": "answer", "menu": "Quick Look"},
                        {"at": 1.6, "do": "rightClick", "target": "report.txt"},
                        {"at": 2, "do": "movePointer", "to": [700, 500]}])",
     "report"},
};

class InkTest : public ScenarioRunTest,
                public testing::WithParamInterface<std::tuple<Case, const char*>> {};

TEST_P(InkTest, EveryTextAndSymbolStandsOutFromWhatLiesBeneathIt) {
  const auto& [c, appearance] = GetParam();
  nlohmann::json desk = readJSON(scenario("ink_desk.json"));
  if (c.desk) desk.merge_patch(nlohmann::json::parse(c.desk));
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
    shown = shown || (s["window"] == c.window && (!c.shows || s["content"] == c.shows));
    const double floor = s["kind"] == "Symbol" ? kSymbolFloor : kTextFloor;
    if (s["contrast"].get<double>() < floor && !isInHueColor(s)) faint += s.dump() + "\n";
  }
  EXPECT_TRUE(shown) << c.window << " shows no text or symbol" << (c.shows ? " like " : "")
                     << (c.shows ? c.shows : "");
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

// A file tagged Gray and Red, its menu opened a third time: the menu is
// drawn in the Mac's appearance; in dark every tag dot and check mark stands
// out from it, and in light the tagged dots and their marks still do. The
// gray ring takes the secondary label colour: dark on the light menu, light
// on the dark one.
TEST_F(ScenarioRunTest, AFilesTagDotsStandOutFromItsMenuInEitherAppearance) {
  struct Case {
    const char* appearance;
    const char* ground;  // the menu's, beneath the dots
    const char* ring;
    double ringOpacity;
  };
  for (const Case& c :
       {Case{"light", "#F5F5F5", "#000000", 0.5}, Case{"dark", "#292929", "#FFFFFF", 0.55}}) {
    SCOPED_TRACE(c.appearance);
    nlohmann::json desk = readJSON(scenario("tagged_file_menu.json"));
    desk["system"]["appearance"] = c.appearance;
    std::ofstream(path("desk.json")) << desk.dump();
    const Outcome o = run(
        {"--scenario", path("desk.json"), "--ink", path("ink.json"), "--dump", path("state.json")});
    ASSERT_EQ(o.status, kExitCompleted) << o.err;
    EXPECT_TRUE(readJSON(path("state.json"))["timelineErrors"].empty());

    // The third menu's ink, the dots in row order, each applied one followed by its mark.
    std::string shown;
    nlohmann::json ring;
    for (const auto& s : readJSON(path("ink.json"))) {
      if (s["window"] != "menu" || s["menu"] != 3) continue;
      shown += s["kind"].get<std::string>() + " " + s["content"].get<std::string>() + ", ";
      if (s["content"] == "Gray") ring = s;
      // In light the yellow, orange and green dots are told apart by their hue.
      const bool isTagged =
          s["kind"] == "Symbol" || s["content"] == "Red" || s["content"] == "Gray";
      if (isTagged || c.appearance == std::string("dark")) {
        EXPECT_GE(s["contrast"].get<double>(), 3) << s;
      }
    }
    EXPECT_EQ(shown,
              "Shape Red, Symbol checkmark, Shape Orange, Shape Yellow, Shape Green, Shape Blue, "
              "Shape Purple, Shape Gray, Symbol checkmark, ");
    ASSERT_TRUE(ring.is_object());
    EXPECT_EQ(ring["beneath"], c.ground) << ring;
    EXPECT_EQ(ring["ink"], c.ring) << ring;
    EXPECT_EQ(ring["inkOpacity"], c.ringOpacity) << ring;
  }
}

}  // namespace
}  // namespace strandle
