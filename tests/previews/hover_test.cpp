// The hover controller on the virtual clock: the pointer comes near a tile,
// rests on it, slides to the next one and leaves, on the bar and off it.

#include <algorithm>
#include <string>

#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "panelkit/tip_controller.h"
#include "previews_fixture.h"

namespace strandle {
namespace {

TEST_F(PreviewsTest, PicturesArePreparedOnTheApproachAtMostOnceASecondPerApp) {
  boot(desk(72));
  const base::Rect mail = tile("1:1:com.apple.mail");
  const auto& prepared = store().animator().preparedPIDs;
  mac().movePointer({mail.midX(), mail.maxY() + 30});
  advance(0.05);
  const std::size_t first = prepared.size();
  ASSERT_GE(first, 1u);
  // Back and forth near the tile: nothing more until a second has passed.
  mac().movePointer({mail.midX() + 5, mail.maxY() + 30});
  advance(0.85);
  mac().movePointer({mail.midX(), mail.maxY() + 30});
  advance(0.05);
  EXPECT_EQ(prepared.size(), first);
  advance(0.1);
  mac().movePointer({mail.midX() + 5, mail.maxY() + 30});
  advance(0.05);
  EXPECT_EQ(prepared.size(), 2 * first);
}

TEST_F(PreviewsTest, TheBubbleGrowsOutOfTheTileAndGlidesToTheNextOne) {
  boot(bubbleDesk());
  const base::Rect mail = tile("1:1:com.apple.mail");
  mac().movePointer(mail.mid());
  // Ordered in at once, transparent, centred on the tile and 6 points low.
  ASSERT_TRUE(bubble().isVisible());
  EXPECT_EQ(bubble().alphaValue(), 0);
  EXPECT_NEAR(bubble().frame().midX(), mail.midX(), 0.5);
  EXPECT_NEAR(bubble().frame().minY(), mail.maxY() + 2, 0.5);
  EXPECT_LE(bubble().frame().height(), 36);
  settle();
  EXPECT_EQ(previews().model().title(), "Mail");
  EXPECT_EQ(bubble().alphaValue(), 1);
  EXPECT_NEAR(bubble().frame().minY(), mail.maxY() + 8, 0.5);
  EXPECT_NEAR(bubble().frame().midX(), mail.midX(), 0.5);
  EXPECT_TRUE(bubble().link()->isPaused());  // at rest the link stops

  // Onto the next tile to the right: no fold, the new title slides in from the right.
  const base::Rect notes = tile("1:2:com.apple.Notes");
  mac().movePointer(notes.mid());
  EXPECT_TRUE(previews().leaveMonitors.empty());
  EXPECT_FALSE(previews().pending);
  EXPECT_FALSE(bubble().isFolding);
  EXPECT_EQ(previews().model().title(), "Notes");
  EXPECT_EQ(bubble().slideFrom, PreviewPanel::kSlide);
  EXPECT_EQ(bubble().ghosts().size(), 1u);
  advance(0.25);
  EXPECT_TRUE(bubble().ghosts().empty());
  settle();
  EXPECT_NEAR(bubble().frame().midX(), notes.midX(), 0.5);
  EXPECT_EQ(bubble().slide.value, 0);

  // Back to the left: the slide comes from the left.
  mac().movePointer(mail.mid());
  EXPECT_EQ(bubble().slideFrom, -PreviewPanel::kSlide);
}

TEST_F(PreviewsTest, LeavingATileOntoTheBarFoldsAQuarterSecondLaterEvenWhileMoving) {
  boot(bubbleDesk());
  mac().movePointer(tile("1:1:com.apple.mail").mid());
  settle();
  const base::Point empty = emptyBar();
  mac().movePointer(empty);
  ASSERT_TRUE(previews().pending);
  EXPECT_EQ(previews().leaveMonitors.size(), 2u);
  advance(0.12);
  mac().movePointer({empty.x + 10, empty.y});  // moving along the bar does not restart the wait
  advance(0.12);
  EXPECT_FALSE(bubble().isFolding);
  advance(0.02);
  EXPECT_TRUE(bubble().isFolding);
  EXPECT_TRUE(previews().leaveMonitors.empty());
  settle();
  EXPECT_FALSE(bubble().isVisible());
  EXPECT_EQ(previews().model().title(), "Mail");  // a fold keeps the content
}

TEST_F(PreviewsTest, LeavingTheBarFoldsAtOnce) {
  boot(bubbleDesk());
  const base::Rect mail = tile("1:1:com.apple.mail");
  mac().movePointer(mail.mid());
  settle();
  mac().movePointer({mail.midX(), 500});
  EXPECT_TRUE(bubble().isFolding);
  EXPECT_FALSE(previews().pending);
  EXPECT_TRUE(previews().leaveMonitors.empty());
}

TEST_F(PreviewsTest, ThePointerMayCrossTheGapIntoTheBubble) {
  boot(bubbleDesk());
  const base::Rect mail = tile("1:1:com.apple.mail");
  mac().movePointer(mail.mid());
  settle();
  // Above the bar's frame, below the bubble: inside, so nothing folds.
  mac().movePointer({mail.midX(), bubble().frame().minY() - 1});
  advance(0.5);
  EXPECT_FALSE(bubble().isFolding);
  EXPECT_EQ(previews().leaveMonitors.size(), 2u);
  // Over the bubble itself the monitors go.
  mac().movePointer(bubble().frame().mid());
  advance(0.05);
  EXPECT_TRUE(previews().leaveMonitors.empty());
  // Leaving it off the bars folds at once.
  mac().movePointer({mail.midX(), 600});
  advance(0.01);
  EXPECT_TRUE(bubble().isFolding);
}

TEST_F(PreviewsTest, BackOnTheBarAfterTheGapStartsAFreshWait) {
  boot(bubbleDesk());
  const base::Rect mail = tile("1:1:com.apple.mail");
  mac().movePointer(mail.mid());
  settle();
  const base::Point empty = emptyBar();
  mac().movePointer(empty);
  advance(0.2);
  mac().movePointer({mail.midX(), bubble().frame().minY() - 1});  // the gap cancels the wait
  EXPECT_FALSE(previews().pending);
  mac().movePointer(empty);
  advance(0.2);
  EXPECT_FALSE(bubble().isFolding);
  advance(0.06);
  EXPECT_TRUE(bubble().isFolding);
}

TEST_F(PreviewsTest, ADismissalWhileAFoldWaitsTakesEverythingAwayAtOnce) {
  boot(desk(72));
  mac().movePointer(tile("1:1:com.apple.mail").mid());
  settle();
  mac().movePointer(emptyBar());
  ASSERT_TRUE(previews().pending);
  previews().dismiss();
  EXPECT_FALSE(bubble().isVisible());
  EXPECT_FALSE(previews().model().item());
  EXPECT_FALSE(previews().pending);
  advance(0.5);
  EXPECT_FALSE(bubble().isVisible());
  EXPECT_FALSE(bubble().isFolding);
}

TEST_F(PreviewsTest, TheSameLabelTwiceTakesNoGhost) {
  boot(desk(72));
  const base::Rect at{400, 3, 60, 60};
  previews().labelHovered(at, "Downloads", LabelMark::bookmark, std::nullopt);
  settle();
  previews().labelHovered(at, "Downloads", LabelMark::bookmark, std::nullopt);
  EXPECT_TRUE(bubble().ghosts().empty());
  previews().labelHovered(at, "Documents", LabelMark::bookmark, std::nullopt);
  EXPECT_EQ(bubble().ghosts().size(), 1u);
  EXPECT_EQ(bubble().slideFrom, 0);  // the same tile: a cross-fade in place
}

TEST_F(PreviewsTest, AnAppTileChoosesBetweenBubbleAndCardsByItsWindows) {
  struct Case {
    const char* name;
    std::string defaults;
    std::size_t windows;
    std::optional<LabelMark> mark;
  };
  const std::vector<Case> cases = {
      {"OneWindowMakesACard", "", 1, std::nullopt},
      {"SingleWindowsOff", R"(, "previewsSingleWindows": false)", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    boot(desk(72, "15.4", c.defaults));
    // Called directly: the hover tracking watches the first simulated Mac only.
    const DisplayGroup group = store().windowAppGroups->at(0);
    const auto mail = std::find_if(group.items.begin(), group.items.end(),
                                   [](const DockItem& i) { return i.id == "com.apple.mail"; });
    ASSERT_NE(mail, group.items.end());
    previews().iconHovered(tile("1:1:com.apple.mail"), *mail, &group, std::nullopt);
    EXPECT_EQ(previews().model().windows().size(), c.windows) << c.name;
    EXPECT_EQ(previews().model().mark(), c.mark) << c.name;
    EXPECT_EQ(previews().capturing.has_value(), c.windows > 0) << c.name;
    // One card, or the bubble without a mark.
    EXPECT_EQ(previews().cards().currentFrame.has_value(), c.windows > 0) << c.name;
    EXPECT_EQ(previews().hasPanel() && bubble().isVisible(), c.windows == 0) << c.name;
    EXPECT_EQ(previews().model().title(), "Mail") << c.name;
    TearDown();
  }
}

TEST_F(PreviewsTest, AnAppWithoutWindowsGetsTheBubbleWithItsMark) {
  boot(desk(72));
  DockItem quiet;
  quiet.id = "com.example.Quiet";
  quiet.name = "Quiet";
  previews().iconHovered({500, 3, 60, 60}, quiet, nullptr, BarTip::backgroundApps);
  EXPECT_EQ(previews().model().mark(), LabelMark::noWindows);
  EXPECT_TRUE(previews().model().windows().empty());
  EXPECT_EQ(controller().tips().waiting, BarTip::backgroundApps);
}

}  // namespace
}  // namespace strandle
