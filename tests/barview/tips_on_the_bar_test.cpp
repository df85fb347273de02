// The whole program: resting the pointer on the bar's tools shows the tools
// tip after its wait, beside the island in the island look and above the
// tools otherwise.

#include <gtest/gtest.h>

#include "barview_fixture.h"
#include "panelkit/tip_controller.h"
#include "panelkit/tip_panel.h"

namespace strandle {
namespace {

class TipsOnTheBarTest : public BarViewTest {};

TEST_F(TipsOnTheBarTest, TheToolsTipStandsRightOfTheIsland) {
  boot(desk(72, "26.0", R"(, "style": "island")"));
  TipController& tips = controller().tips();
  ASSERT_EQ(tips.islands.size(), 1u);
  mac().movePointer(centre("Clipboard"));
  advance(0.2);
  EXPECT_FALSE(tips.shown);
  advance(0.15);
  ASSERT_EQ(tips.shown, BarTip::tools);
  const base::Rect island = tips.islands[0].island;
  const base::Rect tip = tips.panel().frame();
  EXPECT_EQ(tip.minX(), island.maxX() + 10);
  EXPECT_NEAR(tip.midY(), std::max(island.midY(), tip.height() / 2 + 4), 1e-9);
  EXPECT_TRUE(tips.panel().isVisible());
  EXPECT_EQ(tips.shownCount.get(), 1);
}

TEST_F(TipsOnTheBarTest, WithoutAnIslandTheToolsTipStandsAboveTheTools) {
  boot(desk(72));
  TipController& tips = controller().tips();
  mac().movePointer(centre("Clipboard"));
  advance(0.35);
  ASSERT_EQ(tips.shown, BarTip::tools);
  const base::Rect tip = tips.panel().frame();
  EXPECT_EQ(tip.minY(), tips.anchor.maxY() + 10);
  EXPECT_EQ(tip.maxX(), std::min(tips.anchor.maxX(), 1512.0 - 8));
}

}  // namespace
}  // namespace strandle
