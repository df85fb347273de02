// Display order (left to right, then top to bottom) and the display that
// holds most of a window.

#include <gtest/gtest.h>

#include "dock/display.h"

namespace strandle {
namespace {

TEST(DisplayTest, OrdersByHorizontalCentreThenTopEdge) {
  const Display left{1, {-1440, 0, 1440, 900}};
  const Display main{2, {0, 0, 1512, 982}};
  const Display above{3, {0, -982, 1512, 982}};
  EXPECT_EQ(Display::ordered({main, left}), (std::vector<Display>{left, main}));
  EXPECT_EQ(Display::ordered({main, above}), (std::vector<Display>{above, main}));
  const Display twin{4, {0, 0, 1512, 982}};
  EXPECT_EQ(Display::ordered({twin, main}), (std::vector<Display>{twin, main}));
}

TEST(DisplayTest, BestIsTheDisplayHoldingMostOfTheRect) {
  const std::vector<Display> displays = {{1, {0, 0, 1000, 800}}, {2, {1000, 0, 1000, 800}}};
  struct Case {
    base::Rect rect;
    std::optional<std::uint32_t> expected;
  } cases[] = {
      {{400, 100, 1000, 400}, 1},  // 600 / 400
      {{800, 100, 1000, 400}, 2},  // 200 / 800
      {{500, 100, 1000, 400}, 1},  // exactly half: the first listed wins
      {{5000, 100, 100, 100}, std::nullopt},
      {{1000, 100, 0, 100}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Display::best(c.rect, displays), c.expected) << c.rect;
}

}  // namespace
}  // namespace strandle
