// One app tile on its own, on the virtual clock: the drag rest after 0.15 s,
// the launch hops every 0.6 s, and the attention report, which says nothing
// until the tile has a frame.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "barview/dock_item_view.h"
#include "base/scheduler.h"
#include "ui/hosting_view.h"

namespace strandle {
namespace {

class DockItemViewTest : public testing::Test {
 protected:
  DockItemViewTest() { host_->setFrame({0, 0, 200, 100}); }

  DockItemView tile() {
    DockItemView v;
    v.item.id = "com.apple.Safari";
    v.item.name = "Safari";
    v.iconSize = 50;
    v.dragRest = [this](base::Rect) { ++rests_; };
    v.bounce = [this](std::optional<base::Rect> r) { bounces_.push_back(r); };
    return v;
  }
  void show(const DockItemView& v) {
    host_->setRootView(v.body());
    host_->update();
  }
  void advance(double seconds) { scheduler_.advanceBy(base::Seconds(seconds)); }
  bool hopping() { return host_->layoutDump(true).find("keyframe=") != std::string::npos; }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::shared_ptr<ui::HostingView> host_ = std::make_shared<ui::HostingView>();
  int rests_ = 0;
  std::vector<std::optional<base::Rect>> bounces_;
};

TEST_F(DockItemViewTest, ADragRestsAfterAFifteenthOfASecondOncePerTarget) {
  DockItemView v = tile();
  show(v);
  v.isDropTarget = true;
  show(v);
  advance(0.1);
  v.isDropTarget = false;  // left before the rest
  show(v);
  advance(0.5);
  EXPECT_EQ(rests_, 0);

  v.isDropTarget = true;
  show(v);
  advance(0.15);
  EXPECT_EQ(rests_, 1);
  advance(2);
  EXPECT_EQ(rests_, 1);
  v.isDropTarget = false;
  show(v);
  v.isDropTarget = true;
  show(v);
  advance(0.15);
  EXPECT_EQ(rests_, 2);
}

TEST_F(DockItemViewTest, ALaunchingAppHopsEverySixTenthsUntilItStops) {
  DockItemView v = tile();
  v.isLaunching = true;
  show(v);
  advance(0.3);  // the top of the first hop
  EXPECT_NE(host_->layoutDump(true).find("keyframe=1"), std::string::npos);
  advance(0.6);  // the top of the second
  EXPECT_NE(host_->layoutDump(true).find("keyframe=1"), std::string::npos);
  v.isLaunching = false;
  show(v);
  advance(0.1);  // the hop under way finishes
  EXPECT_TRUE(hopping());
  advance(0.5);
  EXPECT_FALSE(hopping());
  advance(1.2);
  EXPECT_FALSE(hopping());
}

TEST_F(DockItemViewTest, AttentionIsReportedOnlyOnceTheTileHasAFrame) {
  DockItemView v = tile();
  v.needsAttention = true;
  show(v);  // the first report sees the zero frame and says nothing
  EXPECT_TRUE(bounces_.empty());
  advance(0);  // the frame arrives and is reported as the icon square
  ASSERT_EQ(bounces_.size(), 1u);
  ASSERT_TRUE(bounces_[0]);
  EXPECT_EQ(bounces_[0]->size, (base::Size{50, 50}));
  v.needsAttention = false;
  show(v);
  ASSERT_EQ(bounces_.size(), 2u);
  EXPECT_FALSE(bounces_[1]);
}

TEST_F(DockItemViewTest, ATileThatWantsNoAttentionSaysSoOnceWhenShown) {
  show(tile());
  advance(1);
  ASSERT_EQ(bounces_.size(), 1u);
  EXPECT_FALSE(bounces_[0]);
}

}  // namespace
}  // namespace strandle
