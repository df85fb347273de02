// The favourite-tile flights as values: where the icon starts, where each
// leg takes it, how fast and with which curve.

#include <gtest/gtest.h>

#include "flights/tile_flight.h"

namespace strandle {
namespace {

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

}  // namespace
}  // namespace strandle
