// The tools tip with the real preview controller: a pointer that only passes
// shows no tip, leaving hides it, a click dismisses it, and only tips that
// were shown count towards the hundred.

#include <cstdint>

#include "panelkit/tip_controller.h"
#include "panelkit/tip_panel.h"
#include "previews_fixture.h"

namespace strandle {
namespace {

class ToolsTipTest : public PreviewsTest {
 protected:
  TipController& tips() { return controller().tips(); }
};

TEST_F(ToolsTipTest, APassingPointerShowsNoTipAndCountsNothing) {
  boot(desk(72));
  const std::int64_t count = tips().shownCount.get();
  for (int pass = 0; pass < 5; ++pass) {
    mac().movePointer(centre("Clipboard"));
    advance(0.1);
    mac().movePointer({700, 500});
    advance(0.4);
    EXPECT_FALSE(tips().shown) << pass;
  }
  EXPECT_EQ(tips().shownCount.get(), count);
}

TEST_F(ToolsTipTest, TheTipShowsAfterARestOfThreeTenthsAndGoesWhenThePointerLeaves) {
  boot(desk(72));
  const std::int64_t count = tips().shownCount.get();
  mac().movePointer(centre("Clipboard"));
  advance(0.29);
  EXPECT_FALSE(tips().shown);
  advance(0.02);
  ASSERT_EQ(tips().shown, BarTip::tools);
  EXPECT_EQ(tips().shownCount.get(), count + 1);
  mac().movePointer({700, 500});
  EXPECT_FALSE(tips().shown);
  advance(1);
  EXPECT_FALSE(tips().panel().isVisible());
}

TEST_F(ToolsTipTest, LeavingTheToolsAlongTheBarHidesTheTipWithTheFold) {
  boot(desk(72));
  mac().movePointer(centre("Clipboard"));
  advance(0.35);
  ASSERT_EQ(tips().shown, BarTip::tools);
  mac().movePointer(emptyBar());
  advance(0.24);
  EXPECT_EQ(tips().shown, BarTip::tools);
  advance(0.02);
  EXPECT_FALSE(tips().shown);
}

TEST_F(ToolsTipTest, AClickOnAToolDismissesItsTip) {
  boot(desk(72));
  const std::int64_t count = tips().shownCount.get();
  const base::Point at = centre("Clipboard");
  mac().movePointer(at);
  advance(0.1);
  ASSERT_TRUE(bar().panel->click(at));
  advance(0.5);
  EXPECT_FALSE(tips().shown);
  EXPECT_EQ(tips().shownCount.get(), count);

  // A tip already up goes with the click too.
  ASSERT_TRUE(bar().panel->click(at));  // closes the panel again
  mac().movePointer({700, 500});
  advance(0.1);
  mac().movePointer(at);
  advance(0.35);
  ASSERT_EQ(tips().shown, BarTip::tools);
  ASSERT_TRUE(bar().panel->click(at));
  EXPECT_FALSE(tips().shown);
}

}  // namespace
}  // namespace strandle
