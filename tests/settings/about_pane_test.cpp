// The About pane: its texts, the exported log with the settings line, and
// the reset of the appearance.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "app/app_controller.h"
#include "settings/about_pane.h"
#include "settings/settings_fixture.h"
#include "settings/settings_sidebar.h"
#include "settings/text_frames.h"
#include "stores/bar_settings.h"
#include "system/diagnostics.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

class AboutPaneTest : public SettingsTest {
 protected:
  BarLook& look() { return controller().look(); }
  void showPane() {
    open();
    clickOn("About");
  }
};

TEST(AboutTextTest, VersionsSizesAndChecks) {
  EXPECT_EQ(osVersionText(15, 0, 0), "15.0");
  EXPECT_EQ(osVersionText(15, 3, 2), "15.3.2");
  struct Case {
    std::optional<float> tile;
    std::string text;
  };
  for (const Case& c :
       std::vector<Case>{{0.5f, "72 pt"},
                         {0.f, "16 pt"},
                         {1.f, "128 pt"},
                         {std::nullopt, "Not set"},
                         // On either side of 2^63 / 112, where 16 + 112 t leaves the whole
                         // numbers of 64 bits: as the double it is, digits and all.
                         {0x1p56f, "8070450532247928832 pt"},
                         {0x1p57f, "16140901064495857664 pt"},
                         {1e17f, "11199999824235593728 pt"},
                         {-1e17f, "-11199999824235593728 pt"},
                         {3e38f, "33600000061574864487114047359488270270464 pt"}})
    EXPECT_EQ(dockIconSizeText(c.tile), c.text) << c.text;
  const base::Date now{1000000};
  EXPECT_EQ(lastCheckText(std::nullopt, now), "Not checked yet.");
}

// The time of the last check is written by the Mac's relative formatter, in
// words where the span has a name.
TEST_F(AboutPaneTest, TheLastCheckIsWrittenAsTheMacsRelativeFormatterWritesIt) {
  start();
  const base::Date now = base::Date::now();
  for (const auto& [ago, text] :
       std::vector<std::pair<double, std::string>>{{300, "Last checked 5 minutes ago."},
                                                   {0, "Last checked now."},
                                                   {86400, "Last checked yesterday."}})
    EXPECT_EQ(lastCheckText(base::Date{now.sinceReferenceDate - ago}, now), text);
}

TEST_F(AboutPaneTest, TheAppMarkShowsTheProgramsOwnIconAtTheSidebarsAndThePanesSize) {
  start();
  for (const double size : {30.0, 56.0}) {
    SCOPED_TRACE(size);
    const ui::Bitmap mark = ui::renderView(AppMark{size}.body(), {size, size}, 1);
    // Near the top of the artwork, above its mark: the program's blue.
    const ui::Color top = mark.pixel(static_cast<int>(size / 2), static_cast<int>(size / 10));
    EXPECT_GT(top.b, 0.8);
    EXPECT_LT(top.r, 0.45);
    EXPECT_GT(top.a, 0.95);
    // The corner lies outside the rounded artwork.
    EXPECT_LT(mark.pixel(0, 0).a, 0.1);
  }
}

TEST_F(AboutPaneTest, TheSettingsLineNamesTheLook) {
  start();
  look().style.set(BarStyle::island);
  look().glass.set(GlassKind::clear);
  look().glassBlur.set(4.5);
  look().tools.set({BarTool::widgets, BarTool::settings});
  EXPECT_EQ(exportSettingsLine(look(), std::nullopt),
            "Bar: island, clear glass, blur 4.5 pt, 72 pt tall, tools widgets settings");
  look().glass.set(GlassKind::regular);
  look().glassBlur.set(12);
  EXPECT_EQ(exportSettingsLine(look(), 88.9),
            "Bar: island, regular glass, blur 12.0 pt, 88 pt tall, tools widgets settings");
}

// The stored height as it is, its fraction dropped, also past what the
// settings offer and past what a whole number holds; a height that is no
// number shows the 72 pt the bars use.
TEST_F(AboutPaneTest, TheBarHeightRowShowsTheStoredHeight) {
  const struct {
    double stored;
    const char* shown;
  } cases[] = {
      {130, "130 pt"},
      {121.7, "121 pt"},
      {1e6, "1000000 pt"},
      {-5.5, "-5 pt"},
      {-0.5, "0 pt"},
      {std::numeric_limits<double>::quiet_NaN(), "72 pt"},
      {0x1.fffffffffffffp62, "9223372036854774784 pt"},
      {0x1p63, "9223372036854775808 pt"},
      {1e19, "10000000000000000000 pt"},
      {-1e19, "-10000000000000000000 pt"},
      {std::numeric_limits<double>::infinity(), "72 pt"},
  };
  for (const auto& c : cases) {
    start();
    defaults().set("barHeight", c.stored);
    showPane();
    const std::string pane = dump();
    const auto title = textFrame(pane, "Bar height");
    const auto value = textFrame(pane, c.shown);
    ASSERT_TRUE(title && value) << c.stored << "\n" << pane;
    EXPECT_EQ(value->midY(), title->midY()) << c.stored;
    // The exported log's settings line gives the same height.
    const std::string line = exportSettingsLine(look(), BarSettings::barHeight());
    EXPECT_NE(line.find(std::string(" pt, ") + c.shown + " tall,"), std::string::npos) << line;
    TearDown();
  }
}

// The stored tile size is read as a float: up to half a unit past the
// largest float it is the largest float, whose size has 41 digits.
TEST_F(AboutPaneTest, TheDockIconSizeRowReadsTheStoredTileSizeAsAFloat) {
  const struct {
    double stored;
    const char* shown;
  } cases[] = {
      {3.4028235e38, "38111622823515232298910868550265895649280 pt"},
      {0x1.ffffffp127, "Not set"},
  };
  for (const auto& c : cases) {
    start();
    defaults().set("syncedTileSize", c.stored);
    showPane();
    const std::string pane = dump();
    const auto title = textFrame(pane, "Dock icon size under the bar");
    const auto value = textFrame(pane, c.shown);
    ASSERT_TRUE(title && value) << c.stored << "\n" << pane;
    EXPECT_NEAR(value->midY(), title->midY(), 0.5) << c.stored;
    TearDown();
  }
}

TEST_F(AboutPaneTest, AWrappingSwitchRowIsNotSqueezedByTheCardsAroundIt) {
  start();
  showPane();
  const std::string d = dump();
  const auto row = labelledFrame(d, "Check for updates automatically");
  const auto caption =
      textFrame(d, "Once a day. A new version shows as a notification and a dot on the gear.");
  ASSERT_TRUE(row && caption) << d;
  EXPECT_LE(caption->maxY() + 9, row->maxY() + 1e-9) << d;
}

TEST_F(AboutPaneTest, TheExportWritesTheReportThenTheSettingsLine) {
  start();
  look().style.set(BarStyle::bar);
  look().glass.set(GlassKind::clear);
  look().glassBlur.set(4.5);
  showPane();
  clickOn("exportLog");
  advance(base::Seconds(1));
  EXPECT_TRUE(shows("Export Log"));
  const fs::path logs = fs::path(mac().home()) / "Library/Application Support/Morvane/Logs";
  std::vector<fs::path> written;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(logs, ec)) written.push_back(e.path());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].filename().string(), Diagnostics::exportFileName(base::Date::now()));
  std::ifstream in(written[0]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0].rfind("Strandle ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("Displays: ", 0), 0u) << lines[1];
  // The report's five lines, then the settings line and the empty line.
  std::string tools;
  for (const BarTool t : look().tools.get())
    tools += (tools.empty() ? "" : " ") + std::string(rawValue(t));
  EXPECT_EQ(lines[5], "Bar: bar, clear glass, blur 4.5 pt, 72 pt tall, tools " + tools);
  EXPECT_EQ(lines[6], "");
}

TEST_F(AboutPaneTest, TheResetLeavesTheHeightToolsAndTrash) {
  start(R"("barHeight": 96)");
  look().style.set(BarStyle::bar);
  look().glassBlur.set(9);
  look().islandPadding.set(20);
  look().dotColor.set(RGBA{1, 0, 0, 1});
  look().showsTrash.set(false);
  const auto tools = look().tools.get();
  AboutPane::resetAppearance(settings());
  EXPECT_EQ(look().glass.get(), GlassKind::clear);
  EXPECT_EQ(look().glassBlur.get(), 4.5);
  EXPECT_EQ(look().islandRoundness.get(), 0.68);
  EXPECT_EQ(look().islandInset.get(), 0);
  EXPECT_EQ(look().islandPadding.get(), 14);
  EXPECT_FALSE(look().dotColor.get());
  EXPECT_FALSE(defaults().array("dotColorRGBA"));
  // Before macOS 26 the reset chooses the bar.
  EXPECT_EQ(look().style.get(), BarStyle::bar);
  EXPECT_EQ(defaults().number("barHeight"), 96);
  EXPECT_EQ(look().tools.get(), tools);
  EXPECT_FALSE(look().showsTrash.get());
}

}  // namespace
}  // namespace strandle
