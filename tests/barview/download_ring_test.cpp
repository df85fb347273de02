// The download ring's parts: the stroke, the arc and the centre symbol.

#include <gtest/gtest.h>

#include "barview/download_ring.h"

namespace strandle {
namespace {

DownloadRing ring(std::optional<double> fraction, std::int64_t count, double diameter = 20) {
  return {{fraction, count}, diameter, ui::Color::blue()};
}

TEST(DownloadRingTest, LineWidthIsATenthAndAFifthOfTheDiameterButAtLeastTwo) {
  EXPECT_DOUBLE_EQ(ring(0.5, 1, 10).lineWidth(), 2);
  EXPECT_DOUBLE_EQ(ring(0.5, 1, 30).lineWidth(), 3.6);
}

TEST(DownloadRingTest, ArcAndCentreFollowTheStatus) {
  struct Case {
    std::optional<double> fraction;
    std::int64_t count;
    std::optional<double> arc;
    const char* centre;
  } cases[] = {
      {0.0, 1, 0.03, "arrow.down"},  // a short arc even at nothing
      {0.5, 1, 0.5, "arrow.down"},
      {0.99, 1, 0.99, "arrow.down"},
      {0.99, 2, 0.99, "2"},
      {1.0, 3, 1.0, "checkmark"},
      {std::nullopt, 3, std::nullopt, "3"},  // the spinner
      {std::nullopt, 1, std::nullopt, "arrow.down"},
      {std::nullopt, 0, std::nullopt, "arrow.down"},
  };
  for (const Case& c : cases) {
    const DownloadRing r = ring(c.fraction, c.count);
    EXPECT_EQ(r.arcLength(), c.arc);
    EXPECT_EQ(r.centre(), c.centre);
  }
}

}  // namespace
}  // namespace strandle
