// The decisions of the Dock tile fitting, pass by pass: which tile sizes it
// sets and which one it ends with, for strips that fit, are too tall, too
// low, refuse to grow or never come within range.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/dock_fitting.h"

namespace strandle {
namespace {

TEST(DockTileScaleTest, ConvertsPixelsToTheDocksScaleWithClamping) {
  EXPECT_FLOAT_EQ(dockTileScale(16), 0.25f / 112);
  EXPECT_NEAR(dockTileScale(16), 0.00223, 0.00001);
  EXPECT_FLOAT_EQ(dockTileScale(128), (128 + 0.25f - 16) / 112);
  EXPECT_FLOAT_EQ(dockTileScale(500), dockTileScale(128));
  EXPECT_FLOAT_EQ(dockTileScale(-3), dockTileScale(1));
}

struct FitCase {
  const char* name;
  double target;
  std::vector<std::optional<double>> strips;  // one per pass
  std::vector<double> applied;                // sizes set after the first estimate
  double result;                              // pixels the fitting ends with
};

class DockFitTest : public testing::TestWithParam<FitCase> {};

TEST_P(DockFitTest, SetsAndEndsAsExpected) {
  const FitCase& c = GetParam();
  DockFit fit(c.target);
  std::vector<double> applied;
  std::optional<double> result;
  for (const auto& strip : c.strips) {
    ASSERT_FALSE(result) << "the fitting ended before all strips were measured";
    const DockFit::Step step = fit.next(strip);
    if (step.apply) applied.push_back(*step.apply);
    if (step.done) result = step.result;
  }
  ASSERT_TRUE(result) << "the fitting did not end";
  EXPECT_EQ(applied, c.applied);
  EXPECT_EQ(*result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, DockFitTest,
    testing::Values(
        FitCase{"FitsAtOnce", 36, {36.0}, {}, 16},
        FitCase{"SlightlyLowStillFits", 36, {34.5}, {}, 16},
        FitCase{"TwoPointsLowGrows", 36, {34.0, 36.0}, {18}, 18},
        FitCase{"TooTallShrinksByWholePoints", 36, {40.0, 36.0}, {12}, 12},
        FitCase{"BarelyTooTallShrinksByOne", 36, {36.4, 35.0}, {15}, 15},
        FitCase{"TooLowGrows", 36, {30.0, 35.5}, {22}, 22},
        FitCase{"RefusesToGrowPutsFirstEstimateBack", 36, {30.0, 30.0}, {22, 16}, 16},
        FitCase{"RefusalNeedsLessThanOnePointOfMovement", 36, {30.0, 31.0, 35.0}, {22, 27}, 27},
        FitCase{"GrowingAfterShrinkingIsNotARefusal", 36, {37.5, 30.0, 36.0}, {15, 21}, 21},
        FitCase{"NeverInRangeStopsAfterFourCorrections",
                36,
                {40.0, 39.0, 38.5, 38.0, 37.5},
                {12, 9, 7, 5},
                4},
        FitCase{"NoStripEndsWithTheFirstEstimate", 36, {std::nullopt}, {}, 16},
        FitCase{"SizesStayAboveOnePixel", 21, {30.0, 21.0}, {1}, 1},
        FitCase{"SizesStayBelow128Pixels", 148, {10.0, 147.0}, {128}, 128}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(DockFitTest, FirstEstimateIsTheTargetLessTwentyRoundedDown) {
  EXPECT_EQ(DockFit(36).firstSize(), 16);
  EXPECT_EQ(DockFit(35.6).firstSize(), 15);
}

}  // namespace
}  // namespace strandle
