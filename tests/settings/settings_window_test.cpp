// The settings panel: opening and closing above the tile, the clicks that
// close it (and the 0.3 s guard against reopening it with the same click),
// the pane catalogue, the pane remembered under "settingsPane" and the
// missing-permission mark of the sidebar, and the pane's glass pictures
// shown only within its scroll view.

#include <gtest/gtest.h>

#include <cstdio>

#include "panelkit/bar_glass.h"
#include "settings/settings_fixture.h"
#include "settings/settings_pane.h"
#include "settings/settings_sidebar.h"
#include "settings/settings_view.h"
#include "ui/backdrop.h"
#include "ui/dump_subtree.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// The raw values are what the program stores under "settingsPane", so each must lead back to its
// own pane. Renaming one would make a choice stored earlier open General instead.
TEST(SettingsPaneTest, TheCatalogueHoldsSevenPanesInOrder) {
  std::vector<std::string> raw, previews;
  for (const SettingsPane pane : kAllSettingsPanes) {
    raw.emplace_back(info(pane).rawValue);
    if (info(pane).showsPreview) previews.emplace_back(info(pane).title);
    EXPECT_EQ(settingsPane(info(pane).rawValue), pane);
  }
  EXPECT_EQ(raw, (std::vector<std::string>{"general", "appearance", "indicators", "favorites",
                                           "tools", "permissions", "about"}));
  EXPECT_EQ(previews, (std::vector<std::string>{"Appearance", "Indicators", "Favorites", "Tools"}));
  EXPECT_EQ(info(SettingsPane::indicators).symbol, "smallcircle.filled.circle");
  EXPECT_EQ(info(SettingsPane::about).summary, "The version, and what Strandle is doing now.");
}

// The groups are joined in sidebar order and compared with the whole catalogue, so a pane left
// out, listed twice or moved out of order fails alike.
TEST(SettingsPaneTest, EveryPaneStandsInExactlyOneSidebarGroup) {
  std::vector<SettingsPane> seen;
  for (const auto& group : SettingsSidebar::groups())
    seen.insert(seen.end(), group.begin(), group.end());
  EXPECT_EQ(seen, std::vector<SettingsPane>(kAllSettingsPanes.begin(), kAllSettingsPanes.end()));
}

// The arguments are selected, then hovered. A selected row stays at 0.1 under the pointer; the
// 0.05 of hovering applies only to a row that is not selected.
TEST(SettingsPaneTest, RowBackgroundsFollowSelectionBeforeHover) {
  EXPECT_EQ(SidebarRow::backgroundOpacity(true, false), 0.1);
  EXPECT_EQ(SidebarRow::backgroundOpacity(true, true), 0.1);
  EXPECT_EQ(SidebarRow::backgroundOpacity(false, true), 0.05);
  EXPECT_EQ(SidebarRow::backgroundOpacity(false, false), 0);
}

using SettingsWindowTest = SettingsTest;

TEST_F(SettingsWindowTest, TheTileOpensThePanelAboveItAndASecondToggleClosesIt) {
  start();
  int changes = 0;
  auto watch = settings().isOpen.observe([&](bool) { ++changes; });
  open();
  ASSERT_TRUE(settings().panelIfMade());
  EXPECT_TRUE(panel().isVisible());
  EXPECT_EQ(panel().frame().size, (base::Size{700, 560}));
  // The tile is 72 high and the panel floats 8 points above it: 72 + 8 = 80.
  EXPECT_EQ(panel().frame().minY(), 80);
  EXPECT_EQ(panel().frame().maxX(), 1504);  // kept 8 points inside the screen
  EXPECT_EQ(settings().monitorCount(), 2u);
  settings().toggle(kTile);
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(settings().monitorCount(), 0u);
  settings().close();  // already closed: nothing
  // One change for the opening and one for the closing; the extra close() on a closed panel must
  // not notify observers again.
  EXPECT_EQ(changes, 2);
}

// The panel is kept when it closes, hence the comparison of addresses. Two monitors after the
// second opening, not four, show that closing removed the first pair. The Tools summary in the
// dump shows that the pane was kept too.
TEST_F(SettingsWindowTest, TheSamePanelAndPaneComeBackAtTheNextOpening) {
  start();
  open();
  const FloatingPanel* first = &panel();
  clickOn("Tools");
  settings().close();
  open();
  EXPECT_EQ(&panel(), first);
  EXPECT_EQ(settings().monitorCount(), 2u);
  EXPECT_NE(dump().find("\"Which small tools sit at the end of the bar, and how they work.\""),
            std::string::npos);
}

TEST_F(SettingsWindowTest, AClickInAnotherOwnWindowClosesAndGuardsTheReopening) {
  start();
  open();
  mouseDown(panel().windowNumber());  // inside the panel: stays open
  EXPECT_TRUE(settings().isOpen.get());
  mouseDown(12345);  // a bar, say
  EXPECT_FALSE(settings().isOpen.get());
  ASSERT_TRUE(settings().closedByClick);
  // A click on the gear closes the settings on its mouse-down, and the toggle from that same click
  // would open them again at once without the guard. At 0.29 s the toggle is still ignored; 0.02 s
  // later, at 0.31 s, it opens the panel.
  advance(0.29s);
  settings().toggle(kTile);
  EXPECT_FALSE(settings().isOpen.get());
  advance(0.02s);
  settings().toggle(kTile);
  EXPECT_TRUE(settings().isOpen.get());
}

// A click in another application cannot also be a click on the gear, so no guard is set and a
// toggle right after it must open the panel.
TEST_F(SettingsWindowTest, AClickInAnotherAppClosesWithoutGuardingTheReopening) {
  start();
  open();
  mouseDown(std::nullopt);
  EXPECT_FALSE(settings().isOpen.get());
  EXPECT_FALSE(settings().closedByClick);
  settings().toggle(kTile);
  EXPECT_TRUE(settings().isOpen.get());
}

// The simulated system panels have window numbers like the program's own windows, so they have to
// be told apart from a bar. Quick Look comes last because its click closes the settings that the
// loop needs open.
TEST_F(SettingsWindowTest, ClicksInTheColourAndFilePanelsLeaveItOpenOtherSystemPanelsClose) {
  start();
  open();
  for (const auto picker : {platform::SystemPanel::colorPanel, platform::SystemPanel::openPanel,
                            platform::SystemPanel::savePanel}) {
    mouseDown(mac().systemPanelWindow(picker));
    EXPECT_TRUE(settings().isOpen.get()) << static_cast<int>(picker);
  }
  mouseDown(mac().systemPanelWindow(platform::SystemPanel::quickLook));
  EXPECT_FALSE(settings().isOpen.get());
}

TEST_F(SettingsWindowTest, UnpluggingTheScreenUnderThePanelClosesItSoTheNextClickOpensIt) {
  start();
  sim::ScenarioDisplay second;
  second.id = 2;
  second.frame = {1512, 0, 1920, 1080};
  mac().connectDisplay(second);
  advance(1s);
  // This tile lies on the second screen, which spans x from 1512 to 3432.
  settings().toggle({2400, 0, 40, 72});
  settle();
  ASSERT_TRUE(panel().isVisible());
  ASSERT_GT(panel().frame().minX(), 1512);
  mac().disconnectDisplay(2);
  advance(1s);
  // isOpen has to go false along with the panel. If it stayed true, the next click on the gear
  // would count as a closing one and appear to do nothing.
  EXPECT_FALSE(settings().isOpen.get());
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(settings().monitorCount(), 0u);
  settings().toggle(kTile);  // the gear on the remaining screen
  EXPECT_TRUE(settings().isOpen.get());
  EXPECT_LT(panel().frame().maxX(), 1512);
}

TEST_F(SettingsWindowTest, OnAShortScreenWithATallBarThePanelStaysOnTheScreen) {
  boot(R"({"displays": [{"id": 1, "frame": [0, 0, 1024, 640]}],
           "defaults": {"com.tarnell.Morvane": {"barHeight": 110}}})");
  launch();
  advance(2s);
  settings().toggle({900, 0, 40, 110});
  settle();
  const platform::Screen screen = *platform::Platform::current().screens().mainScreen();
  EXPECT_EQ(panel().frame().height(), 560);
  // There is no room above the bar: 110 for the tile, 8 for the gap and 560 for the panel make
  // 678, more than the screen's 640. The panel keeps its height and stops at the top of the
  // visible area, so its lower part overlaps the bar's height.
  EXPECT_EQ(panel().frame().maxY(), screen.visibleFrame.maxY());
  EXPECT_GE(panel().frame().minY(), screen.frame.minY());
}

struct StoredPaneCase {
  const char* name;
  // The text is pasted into the scenario's JSON as it stands, which lets a case store a value of
  // the wrong type, such as a number.
  const char* stored;  // JSON member, or empty for none
  const char* header;
};

class StoredPaneTest : public SettingsTest, public testing::WithParamInterface<StoredPaneCase> {};

TEST_P(StoredPaneTest, OpensOnTheStoredPane) {
  start(GetParam().stored);
  open();
  // Matching the font as well ties the name to the pane's header rather than to the same word
  // elsewhere in the panel.
  EXPECT_NE(dump().find(std::string("\"") + GetParam().header + "\" font=16 semibold"),
            std::string::npos)
      << GetParam().header;
}

// The stored value has to match exactly, case included; a wrong case, an empty text, a number and
// a missing key all fall back to General. The case names become part of the test names, so they
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPaneTest,
    testing::Values(StoredPaneCase{"Favorites", R"("settingsPane": "favorites")", "Favorites"},
                    StoredPaneCase{"OtherCase", R"("settingsPane": "Favorites")", "General"},
                    StoredPaneCase{"Empty", R"("settingsPane": "")", "General"},
                    StoredPaneCase{"NotAString", R"("settingsPane": 3)", "General"},
                    StoredPaneCase{"Absent", "", "General"}),
    [](const testing::TestParamInfo<StoredPaneCase>& info) { return info.param.name; });

TEST_F(SettingsWindowTest, OnlySelectingAPaneWritesIt) {
  start();
  open();
  settings().close();
  open();
  // Two openings have shown General by now, yet the key is still absent: showing the fallback pane
  // must not store it as if it had been chosen.
  EXPECT_FALSE(defaults().string(kSettingsPaneKey));
  clickOn("Tools");
  EXPECT_EQ(defaults().string(kSettingsPaneKey), "tools");
  EXPECT_EQ(storedSettingsPane(), SettingsPane::tools);
}

TEST_F(SettingsWindowTest, TheSidebarFlagsAMissingPermissionAtTheNextOpening) {
  start();
  open();
  EXPECT_FALSE(shows("missingPermission"));
  settings().close();
  // The permission is withdrawn while the panel is closed, so the mark must come from a reading at
  // the next opening, before the Permissions pane has been shown.
  mac().setPermission(false, std::nullopt, std::nullopt);
  EXPECT_TRUE(isPermissionMissing());
  open();
  EXPECT_TRUE(shows("missingPermission")) << dump();
  clickOn("Permissions");  // selecting it does not remove the mark
  EXPECT_TRUE(shows("missingPermission"));
}

TEST_F(SettingsWindowTest, ThePaneFadesOutUnderTheTopAndBottomEdgesOfItsScrollView) {
  start();
  open();
  clickOn("Tools");
  const std::string masked = ui::dumpSubtree(dump(), "Mask [");
  ASSERT_FALSE(masked.empty()) << dump();
  // The masked area fills the right and bottom of the 700 by 560 panel: 200 + 500 = 700 and 211.25
  // + 348.75 = 560. The three parts of the mask below must add up to the same height, 6 + 318.75 +
  // 24 = 348.75, or a strip of the pane would be left uncovered.
  EXPECT_EQ(masked.substr(0, masked.find('\n')),
            "Mask [200, 211.25, 500, 348.75] id=\"paneContent\"");
  // The mask, the masked scroll view's last child: 6 points fading in, 24 fading out.
  EXPECT_EQ(ui::dumpSubtree(masked.substr(masked.find("\n  VStack")), "VStack"),
            "VStack [200, 211.25, 500, 348.75] spacing=0\n"
            "  Frame [200, 211.25, 500, 6] height=6\n"
            "    Color [200, 211.25, 500, 6] fill=linear(#00000000,#000000)\n"
            "  Color [200, 217.25, 500, 318.75] fill=#000000\n"
            "  Frame [200, 536, 500, 24] height=24\n"
            "    Color [200, 536, 500, 24] fill=linear(#000000,#00000000)\n");
}

// The style and glass pictures of the Appearance pane host the bar's glass
// inside the pane's scroll view: scrolled up under the header and the
// preview, a glass shows, blurs and counts as visible only where the scroll
// view shows it.
TEST_F(SettingsWindowTest, ThePicturesGlassShowsOnlyWithinThePanesScrollView) {
  start("", R"(, "system": {"version": "26.0"})");
  open();
  clickOn("Appearance");
  const std::string masked = ui::dumpSubtree(dump(), "Mask [");
  base::Rect pane;
  double x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(masked.c_str(), "Mask [%lf, %lf, %lf, %lf]", &x, &y, &w, &h), 4) << dump();
  pane = {x, y, w, h};
  std::vector<const BarGlass*> pictures;
  // The preview holds glass of its own above the scroll view; comparing minY with the pane's top
  // leaves that out, so only the four pictures inside the pane are collected.
  for (const auto& v : panel().hosting().subviews())
    if (const auto* glass = dynamic_cast<const BarGlass*>(v.get());
        glass && glass->frame().minY() >= pane.minY())
      pictures.push_back(glass);
  ASSERT_EQ(pictures.size(), 4u);
  // The style pictures come first: scrolled by their top and a half of
  // their height, they lie half under the preview.
  const base::Rect style = pictures[0]->frame();
  // The first term brings the picture's top to the pane's edge, the second pushes half of it past.
  // A picture 100 high that starts 40 below the edge would need 40 + 50 = 90, leaving 50 in sight.
  const double by = style.minY() - pane.minY() + style.height() / 2;
  // The wheel event needs a point in screen coordinates that lies over the pane, while the pane's
  // frame is in the hosting view's own, so its centre is converted first.
  const base::Rect inPane =
      panel().hosting().convertToScreen(base::Rect{pane.midX(), pane.midY(), 1, 1});
  panel().scrollWheel(inPane.origin, 0, -by);
  settle();
  panel().hosting().update();
  const base::Rect shown = pictures[0]->visibleRect();
  EXPECT_NEAR(shown.height(), style.height() / 2, 1);
  int cut = 0;
  for (const ui::Backdrop& b : ui::backdropsOf(panel())) {
    // The panel's frosted backing under all of it, and the preview's glass
    // above the pane.
    if (b.rect.minY() <= 0 || b.rect.maxY() <= pane.minY()) continue;
    // A backdrop's rect is its full frame, even where that is scrolled out of sight; the clip
    // limits what is seen. With no clip the whole rect counts as seen, and a picture reaching
    // above the pane would then fail the next check.
    const base::Rect seen = b.clip ? b.rect.intersection(*b.clip) : b.rect;
    EXPECT_GE(seen.minY(), pane.minY() - 0.5);
    if (b.rect.minY() < pane.minY()) ++cut;
  }
  // Exactly two backdrops must start above the pane's top edge. Without this count the loop would
  // pass even if the scrolling had moved nothing under the preview.
  EXPECT_EQ(cut, 2);
}

}  // namespace
}  // namespace strandle
