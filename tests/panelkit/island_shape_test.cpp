// The island as a bar draws it: the look's numbers as they are stored, held
// only where the system would hold them (no negative height, no radius past
// half the height), and the look left as it was.

#include "panelkit/island_shape.h"

#include <gtest/gtest.h>

#include <limits>

#include "tips_fixture.h"

namespace strandle {
namespace {

class IslandShapeTest : public SimulatedScreenTest {};

TEST_F(IslandShapeTest, TheLooksNumbersAreHeldOnlyWhereTheSystemHoldsThem) {
  start();
  BarLook look;
  const struct {
    const char* name;
    double inset, roundness, padding;
    double height, radius, drawnPadding;
  } cases[] = {
      // The settings' own values: the shape as the numbers give it.
      {"Standard", 0, 0.68, 14, 72, 24, 14},
      {"HalfCircles", 8, 1, 24, 56, 28, 24},
      // An odd height: the radius of a roundness of 1 rounds up, unchanged.
      {"OddHeight", 0.5, 1, 4, 71, 36, 4},
      // Past the sliders, but drawable as they stand.
      {"WideGap", 30, 0.68, 30, 12, 4, 30},
      // An edge gap past half the bar: an island of no height.
      {"GapPastHalf", 130, 0.68, 14, 0, 0, 14},
      // A negative gap: taller than the bar, by the gap above and below.
      {"NegativeGap", -4, 0.68, 14, 80, 27, 14},
      {"NegativeGapHalfCircles", -5, 1, 14, 82, 41, 14},
      // Corners past half circles are half circles; below square, square.
      {"RoundnessPastOne", 0, 20, 14, 72, 36, 14},
      {"NegativeRoundness", 0, -5, 14, 72, 0, 14},
      // A product past the largest number is still half circles.
      {"LargestRoundness", 0, std::numeric_limits<double>::max(), 14, 72, 36, 14},
      // The padding as stored: a negative one lets the row reach past the
      // island's ends, one past the bar's width pads as much.
      {"NoPadding", 0, 0.68, 0, 72, 24, 0},
      {"NegativePadding", 0, 0.68, -6, 72, 24, -6},
      {"PaddingPastTheBar", 0, 0.68, 1e6, 72, 24, 1e6},
      {"LargestNegativePadding", 0, 0.68, -0x1p53, 72, 24, -0x1p53},
  };
  for (const auto& c : cases) {
    look.islandInset.set(c.inset);
    look.islandRoundness.set(c.roundness);
    look.islandPadding.set(c.padding);
    const IslandShape island = IslandShape::of(look, 72);
    EXPECT_EQ(island.height, c.height) << c.name;
    EXPECT_EQ(island.radius, c.radius) << c.name;
    EXPECT_EQ(island.padding, c.drawnPadding) << c.name;
    // The look keeps what it was given.
    EXPECT_EQ(look.islandInset.get(), c.inset) << c.name;
    EXPECT_EQ(look.islandPadding.get(), c.padding) << c.name;
  }
}

TEST_F(IslandShapeTest, ABarOfNoHeightHasAnIslandAsTallAsItsNegativeGap) {
  start();
  BarLook look;
  look.islandPadding.set(30);
  EXPECT_EQ(IslandShape::of(look, 0).height, 0);
  EXPECT_EQ(IslandShape::of(look, -10).height, 0);
  EXPECT_EQ(IslandShape::of(look, 0).padding, 30);
  look.islandInset.set(-3);
  EXPECT_EQ(IslandShape::of(look, 0).height, 6);
  EXPECT_EQ(IslandShape::of(look, -10).height, 6);
}

}  // namespace
}  // namespace strandle
