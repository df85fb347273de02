// The icon bouncer on the virtual clock: a bounce's cycle (shown 0.05 s,
// hopping 0.92 s, handed back 0.05 s, resting 0.9 s), moving and ending a
// bounce, a bounce that is no longer wanted ending after its rest, the
// bouncer turning inactive, and an icon's flight along its arc.

#include "flights/icon_bouncer.h"

#include "flights_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// The bouncer is built with the fixture, before SetUp boots the Mac, so constructing one must not
// need a platform. bouncer_ is a reference into owned_ and must not be used once TearDown has run.
class BouncerTest : public FlightsTest {
 protected:
  bool isAirborne(const std::string& id) { return bouncer_.airborne->count(id) != 0; }
  BouncePanel& panel(const std::string& id) { return *bouncer_.bounces.at(id)->panel; }
  double lift(const std::string& id) {
    return panel(id).iconLayer()->presentation().transform.translateY;
  }

  void TearDown() override {
    owned_.reset();  // its panels go before the Mac
    FlightsTest::TearDown();
  }

  platform::Icon icon_{0xFF3366CC, "/Applications/Mail.app", nullptr};
  std::unique_ptr<IconBouncer> owned_ = std::make_unique<IconBouncer>();
  IconBouncer& bouncer_ = *owned_;
};

TEST_F(BouncerTest, ABounceHopsItsIconAboveTheTileInCycles) {
  bouncer_.bounce("pinned:mail", icon_, {100, 10, 48, 48});
  BouncePanel& p = panel("pinned:mail");
  // The panel is 91.2 points high: the icon's 48 and the 43.2 it rises at the top of a hop, so the
  // icon stays inside.
  EXPECT_EQ(p.frame(), (base::Rect{100, 10, 48, 48 * 1.9}));
  EXPECT_TRUE(p.isVisible());
  EXPECT_TRUE(p.ignoresMouseEvents());
  EXPECT_EQ(p.level(), platform::WindowLevel::dock + 2);
  EXPECT_EQ(p.iconLayer()->frame(), (base::Rect{0, 0, 48, 48}));
  EXPECT_EQ(p.iconLayer()->opacity(), 1);

  // The panel's icon is opaque for 0.05 s before the id counts as airborne and for 0.05 s after it
  // no longer does, so the two overlap at each handover. The checks fall at 0.049 s and 0.051 s.
  advance(0.049s);
  EXPECT_FALSE(isAirborne("pinned:mail"));
  advance(0.002s);
  EXPECT_TRUE(isAirborne("pinned:mail"));
  advance(0.219s);  // the top of the first hop
  EXPECT_NEAR(lift("pinned:mail"), 43.2, 0.5);
  advance(0.695s);
  EXPECT_TRUE(isAirborne("pinned:mail"));
  advance(0.01s);  // 0.975 s: the hop is over
  EXPECT_FALSE(isAirborne("pinned:mail"));
  EXPECT_EQ(p.iconLayer()->opacity(), 1);
  advance(0.05s);
  EXPECT_EQ(p.iconLayer()->opacity(), 0);
  // The next cycle 0.9 s into the rest.
  advance(0.89s);
  EXPECT_EQ(p.iconLayer()->opacity(), 0);
  // The rest began at 1.02 s and ends at 1.92 s; this step takes the clock from 1.915 s to 1.925
  // s.
  advance(0.01s);
  EXPECT_EQ(p.iconLayer()->opacity(), 1);
  advance(0.05s);
  EXPECT_TRUE(isAirborne("pinned:mail"));
}

TEST_F(BouncerTest, ASecondBounceMovesTheRunningOneWithoutASecondCycle) {
  bouncer_.bounce("pinned:mail", icon_, {100, 10, 48, 48});
  advance(0.3s);
  BouncePanel* first = &panel("pinned:mail");
  bouncer_.bounce("pinned:mail", icon_, {300, 10, 48, 48});
  EXPECT_EQ(&panel("pinned:mail"), first);
  EXPECT_EQ(first->frame().minX(), 300);
  EXPECT_EQ(first->iconLayer()->animationKeys(), std::vector<std::string>{"hop"});
  // 1.0 s is past the first hop's end at 0.97 s; a cycle begun anew at 0.3 s would hop until 1.27
  // s.
  advance(0.7s);
  EXPECT_FALSE(isAirborne("pinned:mail"));
}

TEST_F(BouncerTest, DismissingDuringAHopEndsTheBounceAtOnce) {
  bouncer_.bounce("pinned:mail", icon_, {100, 10, 48, 48});
  advance(0.3s);
  const auto held = bouncer_.bounces.at("pinned:mail");
  bouncer_.dismiss("pinned:mail");
  EXPECT_FALSE(held->panel->isVisible());
  EXPECT_FALSE(isAirborne("pinned:mail"));
  EXPECT_TRUE(bouncer_.bounces.empty());
  // Longer than a whole cycle of 1.92 s, so a step of the ended bounce that still ran would have
  // had time to put the id back.
  advance(3s);
  EXPECT_TRUE(bouncer_.airborne->empty());
}

TEST_F(BouncerTest, ABounceNoLongerWantedEndsAfterItsRest) {
  bouncer_.bounce("pinned:mail", icon_, {100, 10, 48, 48});
  advance(0.3s);
  bouncer_.unwant("pinned:mail");
  advance(1.6s);  // 1.9 s: resting
  ASSERT_TRUE(bouncer_.bounces.count("pinned:mail"));
  EXPECT_TRUE(panel("pinned:mail").isVisible());
  // 1.93 s, just past the rest's end at 1.92 s, where a bounce still wanted would begin its next
  // cycle.
  advance(0.03s);
  // Removed and ordered out rather than stuck on screen for good.
  EXPECT_TRUE(bouncer_.bounces.empty());
  EXPECT_TRUE(bouncer_.airborne->empty());
  advance(3s);
  EXPECT_TRUE(bouncer_.bounces.empty());
}

TEST_F(BouncerTest, ABouncerLetGoDuringARestLivesUntilTheRestEnds) {
  auto shared = std::make_shared<IconBouncer>();
  const std::weak_ptr<IconBouncer> weak = shared;
  shared->bounce("pinned:mail", icon_, {100, 10, 48, 48});
  // This holds the bounce and its panel but not the bouncer, so the panel can still be read after
  // the bouncer has gone.
  const std::shared_ptr<IconBouncer::Bounce> bounce = shared->bounces.at("pinned:mail");
  advance(1.1s);  // the hop is over: the rest runs
  ASSERT_FALSE(shared->airborne->count("pinned:mail"));
  shared.reset();
  EXPECT_FALSE(weak.expired());  // the rest holds it
  advance(0.8s);
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(bounce->panel->iconLayer()->opacity(), 0);
  advance(0.1s);  // the rest is over: the next cycle is started, and nothing holds it then
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(bounce->panel->isVisible());
}

TEST_F(BouncerTest, TurningInactiveEndsEveryBounceAndFlightAndTurningBackStartsNone) {
  bouncer_.bounce("pinned:mail", icon_, {100, 10, 48, 48});
  bouncer_.fly("running::safari", icon_, {0, 0, 48, 48}, {200, 0, 48, 48});
  advance(0.1s);
  ASSERT_EQ(bouncer_.airborne->size(), 2u);
  bouncer_.isActive.set(true);  // no change: nothing happens
  EXPECT_EQ(bouncer_.bounces.size(), 1u);
  bouncer_.isActive.set(false);
  EXPECT_TRUE(bouncer_.bounces.empty());
  EXPECT_TRUE(bouncer_.flights.empty());
  EXPECT_TRUE(bouncer_.airborne->empty());
  // An inactive bouncer drops the request rather than keeping it for later: the 2 s after turning
  // back, longer than a cycle, bring no bounce.
  bouncer_.bounce("pinned:mail", icon_, {100, 10, 48, 48});
  EXPECT_TRUE(bouncer_.bounces.empty());
  bouncer_.isActive.set(true);
  advance(2s);
  EXPECT_TRUE(bouncer_.bounces.empty());
}

TEST_F(BouncerTest, AnIconFliesAlongItsArcAndLands) {
  bouncer_.fly("running::safari", icon_, {0, 0, 48, 48}, {200, 0, 48, 48});
  const FlightPanel& p = *bouncer_.flights.at("running::safari");
  // The height on screen of the icon's centre at the top of the arc. The frame adds half an icon
  // and a margin of 18 above it: 62.4 + 24 + 18 = 104.4, which is 122.4 above the bottom edge at
  // -18.
  EXPECT_NEAR(p.top(), 62.4, 1e-9);
  expectRect(p.frame(), {-18, -18, 284, 122.4}, 1e-9);
  const FlightPanel::Arc arc = p.arc();
  EXPECT_EQ(arc.from, (base::Point{42, 42}));
  EXPECT_EQ(arc.to, (base::Point{242, 42}));
  EXPECT_NEAR(arc.control.x, 142, 1e-9);
  // A quadratic curve's middle lies halfway between its control point and the midpoint of its
  // ends, so 118.8 gives (42 + 118.8) / 2 = 80.4 in the panel, which is 62.4 on screen.
  EXPECT_NEAR(arc.control.y, 118.8, 1e-9);
  EXPECT_TRUE(isAirborne("running::safari"));

  advance(0.25s);  // the middle of the arc, blurred
  const ui::LayerState middle = p.iconLayer()->presentation();
  EXPECT_NEAR(middle.position.x, 142, 0.5);
  EXPECT_NEAR(middle.position.y, 80.4, 0.5);
  ASSERT_EQ(middle.filters.size(), 1u);
  EXPECT_NEAR(middle.filters[0].inputRadius, 6, 1e-6);

  advance(0.249s);
  EXPECT_TRUE(isAirborne("running::safari"));
  advance(0.002s);
  EXPECT_FALSE(isAirborne("running::safari"));
  // The id leaves `airborne` at 0.5 s, but the panel stays up to 0.05 s longer. p refers to the
  // flight's own panel, so it is not read once the flight has gone.
  EXPECT_TRUE(p.isVisible());
  advance(0.05s);
  EXPECT_TRUE(bouncer_.flights.empty());
}

TEST_F(BouncerTest, WithoutTheFilterClassAnIconFliesUnblurred) {
  // The bouncer was built before this Mac was booted, so whether the filter class exists cannot be
  // settled in its constructor. Nothing may be in flight here, since booting replaces the Mac.
  boot(R"({"dock": {"missing": ["CAFilter"]}})");
  bouncer_.fly("running::safari", icon_, {0, 0, 48, 48}, {200, 0, 48, 48});
  const FlightPanel& p = *bouncer_.flights.at("running::safari");
  EXPECT_TRUE(p.iconLayer()->filters().empty());
  advance(0.25s);
  const ui::LayerState middle = p.iconLayer()->presentation();
  EXPECT_NEAR(middle.position.y, 80.4, 0.5);
  EXPECT_TRUE(middle.filters.empty());
  advance(0.3s);
  EXPECT_TRUE(bouncer_.flights.empty());
}

TEST_F(BouncerTest, AFlightBetweenSizesGrowsTheIcon) {
  bouncer_.fly("running::safari", icon_, {0, 0, 32, 32}, {200, 0, 48, 48});
  const FlightPanel& p = *bouncer_.flights.at("running::safari");
  EXPECT_EQ(p.iconLayer()->presentation().bounds.size, (base::Size{32, 32}));
  advance(0.25s);
  // Halfway through the flight the size is halfway too: (32 + 48) / 2 = 40.
  EXPECT_NEAR(p.iconLayer()->presentation().bounds.width(), 40, 0.5);
}

TEST_F(BouncerTest, AFlightEndsTheBounceOfItsTileAndANewFlightTheOldOne) {
  bouncer_.bounce("running::safari", icon_, {100, 10, 48, 48});
  bouncer_.fly("running::safari", icon_, {0, 0, 48, 48}, {200, 0, 48, 48});
  EXPECT_TRUE(bouncer_.bounces.empty());
  const auto first = bouncer_.flights.at("running::safari");
  advance(0.2s);
  bouncer_.fly("running::safari", icon_, {0, 0, 48, 48}, {300, 0, 48, 48});
  EXPECT_FALSE(first->isVisible());
  // 0.55 s, after the first flight would have landed at 0.5 s and before the second does at 0.7 s.
  // Both share one id, so a stale completion acting on it would end the wrong flight.
  advance(0.35s);  // the first flight's completion does nothing
  EXPECT_TRUE(isAirborne("running::safari"));
}

TEST_F(BouncerTest, ThePointerOnTheTileEndsItsFlightAtOnce) {
  bouncer_.fly("running::safari", icon_, {0, 0, 48, 48}, {200, 0, 48, 48});
  const auto panel = bouncer_.flights.at("running::safari");
  advance(0.2s);
  bouncer_.removeFlightPanel("running::safari");
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(isAirborne("running::safari"));
  advance(0.5s);
  EXPECT_TRUE(bouncer_.flights.empty());
  EXPECT_TRUE(bouncer_.airborne->empty());
}

}  // namespace
}  // namespace strandle
