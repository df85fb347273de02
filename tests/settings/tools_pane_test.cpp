// The Tools pane: the tool switches and the stored tools, the cards that
// follow them, and the battery floor's steps.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_controller.h"
#include "buildfolders/xcode_panel.h"
#include "platform/plist.h"
#include "settings/settings_fixture.h"
#include "settings/text_frames.h"
#include "settings/tools_pane.h"
#include "tools/keep_awake.h"
#include "tools/keep_awake_panel.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

class ToolsPaneTest : public SettingsTest {
 protected:
  BarLook& look() { return controller().look(); }
  KeepAwake& keepAwake() { return controller().keepAwakePanel().keepAwake(); }
  std::vector<std::string> storedTools() {
    std::vector<std::string> out;
    if (const auto list = defaults().array("tools"))
      for (const auto& v : *list) out.push_back(v.string().value_or("?"));
    return out;
  }
  void showPane() {
    open();
    clickOn("Tools");
  }
};

TEST(HistoryCaptionTest, OneEntryStaysItems) {
  EXPECT_EQ(historyCaption(1).rfind("1 items kept, newest first, up to 200. ", 0), 0u);
}

TEST_F(ToolsPaneTest, EachSwitchStoresTheToolsInTheirOwnOrder) {
  start(R"("tools": ["settings"])");
  showPane();
  struct Step {
    const char* row;
    std::vector<std::string> tools;  // stored after the click
  };
  const std::vector<Step> steps = {
      {"Keep Awake", {"keepAwake", "settings"}},
      {"Widgets", {"widgets", "keepAwake", "settings"}},
      {"Xcode DerivedData", {"widgets", "xcode", "keepAwake", "settings"}},
      {"Settings", {"widgets", "xcode", "keepAwake", "settings"}},
      {"Widgets", {"xcode", "keepAwake", "settings"}},
      {"Clipboard", {"clipboard", "xcode", "keepAwake", "settings"}},
  };
  for (const Step& step : steps) {
    clickOn(step.row);
    EXPECT_EQ(storedTools(), step.tools) << step.row;
  }
  EXPECT_NE(dump().find("\"Always on\""), std::string::npos);
  // Each tool on the bar shows its card.
  EXPECT_TRUE(shows("batteryFloor"));
  EXPECT_TRUE(shows("clearClipboardHistory"));
  EXPECT_TRUE(shows("Clean up leftovers by itself"));
}

// The cleaner's panel was never opened, so its list was never read: the
// switch deletes nothing then, and the first opening deletes the leftovers.
TEST_F(ToolsPaneTest, SwitchingTheCleanUpOnBeforeAnyLoadLeavesTheLeftoversToTheFirstOpening) {
  namespace fs = std::filesystem;
  start(R"("tools": ["xcode", "settings"])");
  const fs::path root = fs::path(mac().home()) / "Library/Developer/Xcode/DerivedData";
  const fs::path kept = fs::path(mac().home()) / "P/Kept.xcodeproj";
  fs::create_directories(kept);
  for (const auto& [name, project] :
       {std::pair{"Gone-1", fs::path("/nowhere/Gone.xcodeproj")}, std::pair{"Kept-1", kept}}) {
    fs::create_directories(root / name);
    platform::writePlistFile((root / name / "info.plist").string(),
                             platform::PlistDict{{"WorkspacePath", project.string()}});
  }
  showPane();
  clickOn("Clean up leftovers by itself");
  settle();
  EXPECT_EQ(defaults().boolean("xcodeCleansLeftovers"), true);
  EXPECT_TRUE(fs::exists(root / "Gone-1"));

  controller().xcodePanel().toggle({400, 40, 40, 40});
  settle();
  EXPECT_FALSE(fs::exists(root / "Gone-1"));
  EXPECT_TRUE(fs::exists(root / "Kept-1"));
}

TEST_F(ToolsPaneTest, TurningKeepAwakeOffStopsItsModeAndItsCardGoes) {
  start(R"("tools": ["keepAwake", "settings"])");
  keepAwake().startIdle(0);
  ASSERT_TRUE(keepAwake().idle->isOn);
  showPane();
  EXPECT_TRUE(shows("batteryFloor"));
  clickOn("Keep Awake");
  EXPECT_FALSE(keepAwake().idle->isOn);
  EXPECT_FALSE(shows("batteryFloor"));
}

TEST_F(ToolsPaneTest, TheFloorStepsByExactlyFiveAndOnlyItsEnabledStateStopsIt) {
  // The steps neither round nor clamp: a floor off the 5-point grid stays off
  // it, and only a disabled button keeps it from going further.
  struct Case {
    std::int64_t stored;
    const char* button;
    std::int64_t after;
  };
  start(R"("tools": ["keepAwake", "settings"], "keepAwakeBatteryFloor": 47)");
  showPane();
  ASSERT_EQ(keepAwake().batteryFloor.get(), 47);
  for (const Case& c : std::vector<Case>{{47, "batteryFloorUp", 52},
                                         {48, "batteryFloorUp", 53},
                                         {50, "batteryFloorUp", 50},
                                         {8, "batteryFloorDown", 3},
                                         {6, "batteryFloorDown", 1},
                                         {5, "batteryFloorDown", 5}}) {
    keepAwake().batteryFloor.set(c.stored);
    settle();
    clickOn(c.button);
    EXPECT_EQ(keepAwake().batteryFloor.get(), c.after) << c.stored << " " << c.button;
    EXPECT_EQ(defaults().integer("keepAwakeBatteryFloor"), c.after) << c.stored << " " << c.button;
    EXPECT_NE(dump().find(fmt::format("\"{}%\"", c.after)), std::string::npos) << c.stored;
  }
}

// The floor's step runs in the stack's spring: the digits that change roll
// to the new number, counting up also on the way down, and "%" and the
// digits that stay are drawn where they stand.
TEST_F(ToolsPaneTest, AStepRollsTheFloorsChangedDigitsToTheNewNumber) {
  struct Case {
    const char* button;
    const char* from;
    const char* to;
  };
  start(R"("tools": ["keepAwake", "settings"])");
  showPane();
  for (const Case& c : {Case{"batteryFloorUp", "20%", "25%"}, {"batteryFloorDown", "25%", "20%"}}) {
    ASSERT_TRUE(textFrame(dump(), c.from)) << dump();
    clickOn(c.button);  // and 0.01 s
    advance(base::Seconds(0.04));
    const auto frame = textFrame(dump(), c.to);
    ASSERT_TRUE(frame) << dump();
    const std::string rolling = panel().hosting().layoutDump(true);
    EXPECT_NE(rolling.find(fmt::format("\"{}\" font=12 semibold monospacedDigits", c.to)),
              std::string::npos)
        << rolling;
    EXPECT_NE(rolling.find(fmt::format("rolling=\"{}\"", c.from)), std::string::npos) << rolling;
    const ui::Bitmap during = ui::renderWindow(panel(), 1);
    advance(base::Seconds(1));
    EXPECT_EQ(panel().hosting().layoutDump(true).find("rolling="), std::string::npos);
    const ui::Bitmap after = ui::renderWindow(panel(), 1);
    // Whether the two pictures agree over the text's columns [from, to).
    const auto alike = [&](double from, double to) {
      for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x)
        for (int y = static_cast<int>(frame->minY()); y < static_cast<int>(frame->maxY()); ++y)
          if (std::abs(during.pixel(x, y).r - after.pixel(x, y).r) > 0.02) return false;
      return true;
    };
    const double third = frame->width() / 3;
    EXPECT_TRUE(alike(frame->minX() - 4, frame->minX() + third - 1)) << c.to << ": the 2 moved";
    EXPECT_FALSE(alike(frame->minX() + third, frame->minX() + 2 * third)) << c.to;
    EXPECT_TRUE(alike(frame->minX() + 2 * third + 1, frame->maxX() + 4)) << c.to << ": % moved";
  }
}

}  // namespace
}  // namespace strandle
