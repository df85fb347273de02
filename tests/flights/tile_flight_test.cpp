// The favourite-tile flights: as values, where the icon starts, where each
// leg takes it, how fast and with which curve; as drawn, the one picture on
// the display's overlay panel going through those legs and then away.

#include <gtest/gtest.h>

#include "flights/tile_flight.h"
#include "flights_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
using Leg = TileFlight::Leg;
using Curve = TileFlight::Curve;

TEST(TileFlightTest, TheDropFallsIntoTheTileAndShrinksIntoItsMiddle) {
  const TileFlight f = TileFlight::intoTile({}, {100, 20, 40, 40});
  EXPECT_EQ(f.start, (base::Rect{104, 112, 32, 32}));
  EXPECT_EQ(f.startOpacity, 0);
  ASSERT_EQ(f.legs.size(), 2u);
  EXPECT_EQ(f.legs[0], (Leg{{104, 40, 32, 32}, 1.0, 0.24, Curve::easeIn}));
  EXPECT_EQ(f.legs[1], (Leg{{112, 32, 16, 16}, 0.0, 0.12, Curve::linear}));
  EXPECT_DOUBLE_EQ(f.duration(), 0.36);
}

TEST(TileFlightTest, TheFlyUpGrowsToThreeAndAHalfTilesAndFades) {
  const TileFlight f = TileFlight::upFromTile({}, {100, 20, 40, 40});
  EXPECT_EQ(f.start, (base::Rect{100, 20, 40, 40}));
  EXPECT_EQ(f.startOpacity, 1);
  ASSERT_EQ(f.legs.size(), 1u);
  EXPECT_EQ(f.legs[0], (Leg{{50, 95, 140, 140}, 0.0, 0.4, Curve::easeOut}));
}

using TileFlightDrawingTest = FlightsTest;

platform::Icon plainIcon() {
  platform::Icon icon;
  icon.argb = 0xFF3366CC;
  return icon;
}

TEST_F(TileFlightDrawingTest, TheDropIsDrawnThroughBothLegsThenTakenAway) {
  animator().flyIntoTile(plainIcon(), {100, 20, 40, 40});
  ASSERT_TRUE(overlay());
  EXPECT_TRUE(overlay()->isVisible());
  ASSERT_EQ(pictures().size(), 1u);
  const auto picture = pictures()[0];
  advance(0.001s);
  expectRect(drawn(*picture).frame, {104, 112, 32, 32}, 1);
  EXPECT_NEAR(drawn(*picture).opacity, 0, 0.02);
  advance(0.238s);  // just before the fall ends
  expectRect(drawn(*picture).frame, {104, 40, 32, 32}, 1);
  EXPECT_NEAR(drawn(*picture).opacity, 1, 0.05);
  advance(0.118s);  // 0.357 s: the shrink nearly done
  expectRect(drawn(*picture).frame, {112, 32, 16, 16}, 1);
  EXPECT_LT(drawn(*picture).opacity, 0.1);
  EXPECT_EQ(pictures().size(), 1u);
  advance(0.02s);
  EXPECT_TRUE(pictures().empty());
  EXPECT_FALSE(overlay()->isVisible());
}

TEST_F(TileFlightDrawingTest, TwoFlightsShareThePanelWhichGoesOutAfterTheLast) {
  animator().flyUpFromTile(plainIcon(), {100, 20, 40, 40});
  animator().flyIntoTile(plainIcon(), {300, 20, 40, 40});
  ASSERT_EQ(pictures().size(), 2u);
  const auto up = pictures()[0];
  advance(0.37s);  // the drop is done, the fly-up still rising
  ASSERT_EQ(pictures().size(), 1u);
  EXPECT_EQ(pictures()[0], up);
  EXPECT_TRUE(overlay()->isVisible());
  advance(0.02s);
  expectRect(drawn(*up).frame, {50, 95, 140, 140}, 2);
  advance(0.03s);
  EXPECT_TRUE(pictures().empty());
  EXPECT_FALSE(overlay()->isVisible());
  EXPECT_EQ(animator().tileFlights.size(), 2u);
}

TEST_F(TileFlightDrawingTest, AnIconWithoutPixelsStartsNoFlight) {
  platform::Icon empty;
  empty.image = std::make_shared<platform::Image>();
  animator().flyUpFromTile(empty, {100, 20, 40, 40});
  EXPECT_TRUE(pictures().empty());
  EXPECT_TRUE(animator().tileFlights.empty());
}

}  // namespace
}  // namespace strandle
