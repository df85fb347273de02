// The Dock slide watcher on the simulated Dock: reports when its tile list
// starts to slide down or up, once per slide, and learns where it rests.

#include "system/dock_slide_watcher.h"

#include <algorithm>
#include "system/switch_clock.h"

#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

class DockSlideWatcherTest : public SystemTest {
 protected:
  void start() {
    watcher_.onSlide = [this](bool down, std::uint32_t display) {
      reports_.emplace_back(down, display);
    };
    watcher_.start();
  }
  DockSlideWatcher watcher_;
  std::vector<std::pair<bool, std::uint32_t>> reports_;
};

TEST_F(DockSlideWatcherTest, FirstFrameReportsNothingAndAStillListBecomesTheRest) {
  start();
  scheduler_.advanceBy(10ms);
  ASSERT_TRUE(watcher_.frame().has_value());
  EXPECT_FALSE(watcher_.rest().has_value());
  // Nothing moved since the system started: the next still frame is the rest.
  scheduler_.advanceBy(60ms);
  EXPECT_TRUE(reports_.empty());
  ASSERT_TRUE(watcher_.rest().has_value());
  EXPECT_EQ(*watcher_.rest(), watcher_.frame()->minY());
  EXPECT_FALSE(watcher_.isFast());
}

TEST_F(DockSlideWatcherTest, ASlideIsReportedOnceAndAReversalAgain) {
  start();
  scheduler_.advanceBy(1s);
  mac_->slideDock(true);
  scheduler_.advanceBy(200ms);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], (std::pair<bool, std::uint32_t>{true, 1}));
  EXPECT_TRUE(watcher_.isFast());
  // Back up before the slide ended: a second report.
  mac_->slideDock(false);
  scheduler_.advanceBy(1s);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1], (std::pair<bool, std::uint32_t>{false, 1}));
  // The moves opened a switch timeline; the slow rate returns once it closed.
  EXPECT_TRUE(watcher_.isFast());
  scheduler_.advanceBy(2s);
  EXPECT_FALSE(watcher_.isFast());
  const auto log = lines("SpaceSwitch");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("dock: icons at y ") != std::string::npos;
  }));
}

TEST_F(DockSlideWatcherTest, DescribesTheListAgainstItsRest) {
  start();
  scheduler_.advanceBy(1s);
  ASSERT_TRUE(watcher_.rest().has_value());
  const base::Rect list = *watcher_.frame();
  EXPECT_EQ(watcher_.describe(list), "icons at y " + formatDecimal(list.minY(), 1) +
                                         ", 100% shown (rest " + formatDecimal(list.minY(), 1) +
                                         ", hidden 982.0), x " + formatDecimal(list.minX(), 1) +
                                         ", " + formatDecimal(list.width(), 1) + "×" +
                                         formatDecimal(list.height(), 1));
}

TEST_F(DockSlideWatcherTest, WithoutAccessibilityNothingIsFound) {
  mac_->setPermission(false, std::nullopt, std::nullopt);
  start();
  scheduler_.advanceBy(500ms);
  EXPECT_FALSE(watcher_.frame().has_value());
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace strandle
