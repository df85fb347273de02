// Bars through trackpad Space swipes on the simulated Mac: a bar follows the
// fingers towards a full-screen Space, slides by the expected outcome, holds
// the model's window reads, and checks the outcome 0.8 s after the end.

#include "bar_fixture.h"
#include "model/dock_store.h"
#include "system/space_map.h"
#include "system/space_swipe.h"

namespace strandle {
namespace {

// A desktop with a full-screen Space to its right and another desktop after it.
constexpr const char* kBarSwipesDesk = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982],
                "spaces": [{"id": 1}, {"id": 2, "fullScreen": "com.example.Editor"}, {"id": 3}],
                "current": 1}],
  "apps": [{"bundle": "com.example.Editor", "name": "Editor"}],
  "pointer": [700, 500]
})";

class BarSwipeTest : public BarTest {
 protected:
  void SetUp() override {
    boot(kBarSwipesDesk);
    bars().isShown = true;
  }
  sim::SimulatedMac::Swipe swipe(double progress, double velocity = 0, int direction = 1) {
    sim::SimulatedMac::Swipe s;
    s.display = 1;
    s.progress = progress;
    s.velocity = velocity;
    s.direction = direction;
    return s;
  }
  double height() { return bar(0).panel->frame().height(); }
};

TEST_F(BarSwipeTest, TheBarFollowsTheFingersTowardsAFullScreenSpaceAndSlidesDown) {
  ASSERT_EQ(drop(0), 0);
  const std::size_t from = mark();
  mac().swipe(swipe(0.9));
  advance(0.15);
  EXPECT_TRUE(bars().isSwiping);
  EXPECT_TRUE(controller().store().isSwitchingSpaces);
  // Part of the way, at 76 % of the progress.
  EXPECT_GT(drop(0), 0);
  EXPECT_LT(drop(0), 0.76 * height());
  EXPECT_TRUE(logged("swipe: display 1 follows from 0.0 pt down, nothing to the left, " +
                         formatDecimal(height(), 1) + " pt to the right",
                     from));

  advance(0.15);
  EXPECT_FALSE(bars().isSwiping);
  EXPECT_TRUE(logged(
      "swipe: fingers lifted at 0.90, 0.00 per second: expecting a switch to the right", from));
  advance(0.4);
  EXPECT_FALSE(bar(0).panel->isWanted);
  EXPECT_FALSE(bar(0).panel->isVisible());

  // The system switched; the check after 0.8 s agrees.
  advance(0.5);
  EXPECT_EQ(mac().displays().front().current, 2u);
  EXPECT_TRUE(logged("swipe: macOS switched, as expected", from));
  // Reads are held 1.2 s past the end.
  EXPECT_FALSE(controller().store().isSwitchingSpaces);
  advance(2);
  EXPECT_FALSE(bar(0).panel->isWanted);
}

TEST_F(BarSwipeTest, ASwitchThatDoesNotHappenGivesTheBarBack) {
  const std::size_t from = mark();
  auto s = swipe(0.9);
  s.switches = false;
  mac().swipe(s);
  advance(0.7);
  EXPECT_FALSE(bar(0).panel->isWanted);
  advance(0.6);
  EXPECT_TRUE(logged("swipe: macOS stayed, not as expected", from));
  EXPECT_TRUE(bars().expected.empty());
  advance(0.5);
  EXPECT_TRUE(bar(0).panel->isWanted);
  EXPECT_DOUBLE_EQ(drop(0), 0);
}

TEST_F(BarSwipeTest, TheOutcomeThatIsExpected) {
  struct Case {
    double progress, velocity;
    bool cancelled;
    const char* expectation;
  };
  const Case cases[] = {
      {0.4, 1.0, false, "fingers lifted at 0.40, 1.00 per second: expecting a switch to the right"},
      {0.4, -1.0, false, "fingers lifted at 0.40, -1.00 per second: expecting no switch"},
      {0.5, 0.0, false, "fingers lifted at 0.50, 0.00 per second: expecting a switch to the right"},
  };
  for (const Case& c : cases) {
    const std::size_t from = mark();
    auto s = swipe(c.progress, c.velocity);
    s.switches = false;  // the desk stays where it is for the next case
    mac().swipe(s);
    advance(3.0);
    EXPECT_TRUE(logged("swipe: " + std::string(c.expectation), from)) << c.expectation;
  }
  // A cancelled swipe never expects a switch.
  const std::size_t from = mark();
  auto s = swipe(0.9, 3.0);
  s.cancelled = true;
  mac().swipe(s);
  advance(3.0);
  EXPECT_TRUE(
      loggedStart("swipe: fingers lifted at 0.90, 0.00 per second: expecting no switch", from));
  EXPECT_DOUBLE_EQ(drop(0), 0);
}

TEST_F(BarSwipeTest, AtTheFirstSpaceTheBarOnlyGoesBackToItsRest) {
  mac().swipe(swipe(0.9, 0, -1));
  for (int i = 0; i < 10; ++i) {
    advance(0.05);
    EXPECT_DOUBLE_EQ(drop(0), 0);
  }
  EXPECT_EQ(mac().displays().front().current, 1u);
}

TEST_F(BarSwipeTest, ABarThatWouldEndAtTheSameDropEitherWayGetsNoPart) {
  SpaceMap map;
  map.spaces[bar(0).display] = {1, 3};
  map.shown = {1};
  const std::size_t from = mark();
  bars().handleSwipe({SpaceSwipeEvent::Phase::began, 0, 0, map});
  EXPECT_TRUE(bars().swipeParts.empty());
  EXPECT_TRUE(logged("swipe: moves no bar", from));
}

TEST_F(BarSwipeTest, ALostEndTimesOutAsCancelled) {
  bars().handleSwipe({SpaceSwipeEvent::Phase::began, 0, 0, SpaceMap::read({})});
  bars().handleSwipe({SpaceSwipeEvent::Phase::changed, 0.5, 0, std::nullopt});
  EXPECT_GT(drop(0), 0);
  advance(3.9);
  EXPECT_TRUE(bars().isSwiping);
  advance(0.2);
  EXPECT_FALSE(bars().isSwiping);
  advance(0.5);
  EXPECT_DOUBLE_EQ(drop(0), 0);
}

TEST_F(BarSwipeTest, WindowReadsAskedForDuringASwipeRunAfterTheHold) {
  auto s = swipe(0.9);
  s.switches = false;  // a Space change would end the hold itself
  mac().swipe(s);
  advance(0.1);
  DockStore& store = controller().store();
  store.requestWindowRead(false);
  EXPECT_TRUE(store.hasHeldRead);
  advance(0.2 + 1.15);
  EXPECT_TRUE(store.isSwitchingSpaces);
  advance(0.1);
  EXPECT_FALSE(store.isSwitchingSpaces);
  EXPECT_FALSE(store.hasHeldRead);
}

}  // namespace
}  // namespace strandle
