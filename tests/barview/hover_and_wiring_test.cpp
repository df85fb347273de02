// The bar's tiles on the simulated Mac: hover tracking (every leave of a
// pointer move before any enter, in panels of an inactive app), the hover
// scale and pop of a tile on the virtual clock, the bar hover that the model
// hears, and what the tiles pass to the previews.

#include <string>
#include <vector>

#include "barview_fixture.h"
#include "flights/window_animator.h"
#include "panelkit/hover_tracking.h"
#include "panelkit/tip_controller.h"
#include "previews/preview_panel.h"
#include "settings/settings_controller.h"
#include "stacks/stack_controller.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace strandle {
namespace {

// The first " key=value" after the line that holds `label`.
std::string valueAfter(const std::string& dump, const std::string& label, const std::string& key) {
  const std::size_t at = dump.find(label);
  if (at == std::string::npos) return {};
  const std::size_t k = dump.find(" " + key + "=", at);
  if (k == std::string::npos) return {};
  const std::size_t start = k + key.size() + 2;
  return dump.substr(start, dump.find_first_of(" \n", start) - start);
}

TEST_F(BarViewTest, EveryLeaveOfAPointerMoveRunsBeforeAnyEnter) {
  boot(desk(72));
  // A panel of its own with two tracked squares side by side.
  std::vector<std::string> log;
  auto panel = std::make_shared<ui::Window>("test");
  panel->setFrame({100, 400, 200, 100});
  auto host = std::make_shared<ui::HostingView>(ui::HStack(
      {.spacing = 0}, {onHoverTracked(ui::Rectangle().fill(ui::Color::red()).frame(100, 100),
                                      [&](bool in) { log.push_back(in ? "A+" : "A-"); }),
                       onHoverTracked(ui::Rectangle().fill(ui::Color::blue()).frame(100, 100),
                                      [&](bool in) { log.push_back(in ? "B+" : "B-"); })}));
  panel->setContentView(host);
  panel->orderFrontRegardless();
  host->update();
  advance(0.1);

  mac().movePointer({150, 450});
  mac().movePointer({250, 450});  // from A onto B in one move
  mac().movePointer({900, 900});  // off the panel at once
  EXPECT_EQ(log, (std::vector<std::string>{"A+", "A-", "B+", "B-"}));
  panel->orderOut();
}

TEST_F(BarViewTest, SlidingFromTileToTileLeavesTheNewHoverInPlace) {
  boot(desk(72));
  mac().movePointer(centre("Mail"));
  advance(0.1);
  ASSERT_TRUE(previews().model().item());
  EXPECT_EQ(previews().model().item()->id, "com.apple.mail");
  EXPECT_FALSE(controller().tips().waiting);  // a window-app tile passes no tip

  // Straight onto the pinned Safari tile: its leave ran first, so its enter stands.
  mac().movePointer(centre("Safari"));
  advance(0.1);
  EXPECT_FALSE(previews().model().item());
  EXPECT_EQ(previews().model().title(), "Safari");
  EXPECT_EQ(previews().model().mark(), LabelMark::pin);
  EXPECT_EQ(controller().tips().waiting, BarTip::pinnedApps);
  EXPECT_TRUE(previews().isIconHovered);
}

TEST_F(BarViewTest, AHoveredLargeTileScalesUpAndBackOnTheVirtualClock) {
  boot(desk(72));
  EXPECT_EQ(valueAfter(dump(true), "label=\"Mail\"", "scale"), "1");
  mac().movePointer(centre("Mail"));
  advance(1.0);  // the spring has settled
  EXPECT_EQ(valueAfter(dump(true), "label=\"Mail\"", "scale"), "1.1");
  mac().movePointer({700, 500});
  advance(1.0);
  EXPECT_EQ(valueAfter(dump(true), "label=\"Mail\"", "scale"), "1");
}

TEST_F(BarViewTest, AClickOnAPinnedTilePopsItAndOpensTheApp) {
  boot(desk(72));
  const base::Point sketch = centre("Sketch");
  ASSERT_TRUE(bar().panel->click(sketch, false));
  advance(0.12);  // the top of the pop
  EXPECT_NE(valueAfter(dump(true), "label=\"Sketch\"", "keyframe"), "");
  EXPECT_TRUE(store().launchingIDs->count("com.example.Sketch"));
}

TEST_F(BarViewTest, ThePointerOnTheBarIsToldToTheModelOnlyWhenItChanges) {
  boot(desk(72));
  EXPECT_FALSE(store().isPointerOnBar);
  mac().movePointer({300, 30});
  advance(0.05);
  EXPECT_TRUE(store().isPointerOnBar);
  store().regroupingIDs = {"com.apple.mail"};
  mac().movePointer({310, 30});  // moving within the bar changes nothing
  advance(0.05);
  EXPECT_EQ(store().regroupingIDs.size(), 1u);
  mac().movePointer({700, 500});
  advance(0.05);
  EXPECT_FALSE(store().isPointerOnBar);
  EXPECT_TRUE(store().regroupingIDs.empty());
}

TEST_F(BarViewTest, TheTrashShowsItsTitleUnlessAStackIsOpen) {
  boot(desk(72));
  mac().movePointer(centre("Trash"));
  advance(0.05);
  EXPECT_EQ(previews().model().title(), "Trash");
  EXPECT_TRUE(previews().isIconHovered);
  mac().movePointer({700, 500});
  advance(0.05);
  EXPECT_FALSE(previews().isIconHovered);

  controller().stacks().model.stack.set(StackItem{FileURL::fromPath("/Users/me/Downloads", true)});
  mac().movePointer(centre("Trash"));
  advance(0.05);
  EXPECT_FALSE(previews().isIconHovered);
}

TEST_F(BarViewTest, APinnedTileNeverShowsABadge) {
  boot(desk(72));
  store().badges.set({{"com.apple.Safari", "7"}, {"com.apple.mail", "3"}});
  advance(0.05);
  const std::string d = dump();
  // The pinned grid ends at the first divider: no badge in it.
  const std::string pinned =
      d.substr(d.find("id=\"pinnedApps\""), d.find("Divider [") - d.find("id=\"pinnedApps\""));
  EXPECT_EQ(pinned.find("Text ["), std::string::npos);
  EXPECT_EQ(pinned.find("Circle ["), std::string::npos);
  // The window-app tiles show theirs as a capsule with the text.
  EXPECT_NE(line(d, "\"3\""), "");
  EXPECT_NE(line(d, "\"7\""), "");
}

TEST_F(BarViewTest, WindowAppTilesAnchorThePreviewsAndKeepTheirIconSquares) {
  boot(desk(72));
  const auto& icons = previews().icons;
  const auto mail = icons.find("1:1:com.apple.mail");
  ASSERT_NE(mail, icons.end()) << icons.size();
  EXPECT_EQ(mail->second.itemID, "com.apple.mail");
  EXPECT_NEAR(mail->second.frame.minY(), bar().panel->frame().minY() + 3.14, 1e-9);
  EXPECT_NEAR(mail->second.frame.width(), 1.28 * 53, 1e-9);
}

TEST_F(BarViewTest, TheIslandIsReportedToTheTipsAndWithdrawnWithTheLook) {
  boot(desk(72, "26.0", R"(, "style": "island")"));
  auto& islands = controller().tips().islands;
  ASSERT_EQ(islands.size(), 1u);
  EXPECT_EQ(islands[0].bar, bar().panel->frame());
  controller().setStyle(BarStyle::bar);
  advance(0.1);
  dump();
  EXPECT_TRUE(islands.empty());
}

TEST_F(BarViewTest, EveryPointerMoveNearABarReachesThePreviews) {
  boot(desk(72));
  // Mail's tile tops out near 69: pictures are prepared up to 40 points above it.
  const double x = centre("Mail").x;
  mac().movePointer({x, 112});  // too far above the bar to reach the previews
  advance(0.05);
  EXPECT_TRUE(store().animator().preparedPIDs.empty());
  mac().movePointer({x, 108});  // within 40 points above the bar and the tile
  advance(0.05);
  // Safari and Notes lie within 1.5 tile widths of the pointer too.
  EXPECT_EQ(store().animator().preparedPIDs.size(), 3u);
}

TEST_F(BarViewTest, ARightClickOnEmptyBarSpaceOpensTheSettingsThere) {
  for (const char* version : {"15.4", "26.0"}) {
    boot(desk(72, version));
    previews().labelHovered({0, 0, 10, 10}, "Safari", std::nullopt, std::nullopt);
    const base::Rect f = frameOf(line(dump(), "Spacer ["));
    const base::Point empty{bar().panel->frame().minX() + f.midX(), 36};
    ASSERT_TRUE(bar().panel->rightClick(empty)) << version;
    EXPECT_TRUE(controller().settings().isOpen.get()) << version;
    EXPECT_EQ(controller().settings().anchor, (base::Rect{mac().pointer().x, 0, 1, 72}));
    EXPECT_FALSE(previews().panel().isVisible());  // the right click dismissed the bubble
    // A tile's own menu stands in front of the bar's.
    ASSERT_TRUE(bar().panel->rightClick(centre("Trash")));
    EXPECT_TRUE(controller().settings().isOpen.get()) << version;
    TearDown();
  }
}

}  // namespace
}  // namespace strandle
