// Where the cards stand: the grid and every card's origin for 1 to 12
// windows on a screen with room for 3 columns and on one with room for 10,
// and the edges (a narrow panel, a tile near the right edge, no cards).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "previews/card_grid.h"

namespace strandle {
namespace {

struct GridCase {
  std::size_t count;
  base::Rect grid;
  const char* origins;  // "x,y" of each card, in order
};

std::string originsOf(std::size_t count, base::Rect grid) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    const base::Point o = cardOrigin(i, count, grid);
    char text[64];
    std::snprintf(text, sizeof text, "%s%g,%g", out.empty() ? "" : " ", o.x, o.y);
    out += text;
  }
  return out;
}

void expectGrid(const GridCase& c, base::Rect anchor, base::Rect panel) {
  const base::Rect grid = gridFrame(c.count, anchor, panel);
  EXPECT_EQ(grid, c.grid) << c.count << " cards";
  EXPECT_EQ(originsOf(c.count, grid), c.origins) << c.count << " cards";
}

TEST(CardGrid, OnASmallScreenThreeColumnsFitAndShortRowsAreCentred) {
  const base::Rect panel{0, 0, 800, 560}, anchor{380, 10, 40, 40};
  const GridCase cases[] = {
      {1, {286, 58, 228, 174}, "286,58"},
      {2, {168, 58, 464, 174}, "168,58 404,58"},
      {3, {50, 58, 700, 174}, "50,58 286,58 522,58"},
      {4, {168, 58, 464, 356}, "168,240 404,240 168,58 404,58"},
      {5, {50, 58, 700, 356}, "50,240 286,240 522,240 168,58 404,58"},
      {6, {50, 58, 700, 356}, "50,240 286,240 522,240 50,58 286,58 522,58"},
      {7, {50, 58, 700, 538}, "50,422 286,422 522,422 50,240 286,240 522,240 286,58"},
      {8, {50, 58, 700, 538}, "50,422 286,422 522,422 50,240 286,240 522,240 168,58 404,58"},
      {9, {50, 58, 700, 538}, "50,422 286,422 522,422 50,240 286,240 522,240 50,58 286,58 522,58"},
      {10,
       {50, 58, 700, 720},
       "50,604 286,604 522,604 50,422 286,422 522,422 50,240 286,240 522,240 286,58"},
      {11,
       {50, 58, 700, 720},
       "50,604 286,604 522,604 50,422 286,422 522,422 50,240 286,240 522,240 168,58 404,58"},
      {12,
       {50, 58, 700, 720},
       "50,604 286,604 522,604 50,422 286,422 522,422 50,240 286,240 522,240 50,58 286,58 "
       "522,58"},
  };
  for (const GridCase& c : cases) expectGrid(c, anchor, panel);
}

TEST(CardGrid, OnALargeScreenOneRowUntilItHoldsTenThenBalancedRows) {
  const base::Rect panel{0, 0, 2560, 1400}, anchor{1250, 10, 60, 60};
  const GridCase cases[] = {
      {1, {1166, 78, 228, 174}, "1166,78"},
      {2, {1048, 78, 464, 174}, "1048,78 1284,78"},
      {3, {930, 78, 700, 174}, "930,78 1166,78 1402,78"},
      {4, {812, 78, 936, 174}, "812,78 1048,78 1284,78 1520,78"},
      {5, {694, 78, 1172, 174}, "694,78 930,78 1166,78 1402,78 1638,78"},
      {6, {576, 78, 1408, 174}, "576,78 812,78 1048,78 1284,78 1520,78 1756,78"},
      {7, {458, 78, 1644, 174}, "458,78 694,78 930,78 1166,78 1402,78 1638,78 1874,78"},
      {8, {340, 78, 1880, 174}, "340,78 576,78 812,78 1048,78 1284,78 1520,78 1756,78 1992,78"},
      {9,
       {222, 78, 2116, 174},
       "222,78 458,78 694,78 930,78 1166,78 1402,78 1638,78 1874,78 2110,78"},
      {10,
       {104, 78, 2352, 174},
       "104,78 340,78 576,78 812,78 1048,78 1284,78 1520,78 1756,78 1992,78 2228,78"},
      {11,
       {576, 78, 1408, 356},
       "576,260 812,260 1048,260 1284,260 1520,260 1756,260 694,78 930,78 1166,78 1402,78 "
       "1638,78"},
      {12,
       {576, 78, 1408, 356},
       "576,260 812,260 1048,260 1284,260 1520,260 1756,260 576,78 812,78 1048,78 1284,78 "
       "1520,78 1756,78"},
  };
  for (const GridCase& c : cases) expectGrid(c, anchor, panel);
}

TEST(CardGrid, EdgesOfThePanel) {
  // Room for 8 columns: 10 cards make 2 rows of 5, 9 cards 5 over a centred 4.
  const base::Rect wide{0, 0, 1912, 900}, middle{926, 10, 60, 60};
  expectGrid({10,
              {370, 78, 1172, 356},
              "370,260 606,260 842,260 1078,260 1314,260 370,78 606,78 842,78 1078,78 1314,78"},
             middle, wide);
  expectGrid({9,
              {370, 78, 1172, 356},
              "370,260 606,260 842,260 1078,260 1314,260 488,78 724,78 960,78 1196,78"},
             middle, wide);
  // Narrower than one card and its margins: still one column, the cards
  // stack, and the right-edge limit wins.
  expectGrid({3, {-36, 58, 228, 538}, "-36,422 -36,240 -36,58"}, {80, 10, 40, 40},
             {0, 0, 200, 600});
  // A tile near the right edge: the grid keeps 8 pt from it.
  expectGrid({2, {1396, 78, 464, 174}, "1396,78 1632,78"}, {1880, 10, 60, 60}, {0, 0, 1868, 900});
  // A tile near the left edge, on a screen left of the main one.
  expectGrid({2, {-1432, 78, 464, 174}, "-1432,78 -1196,78"}, {-1430, 10, 60, 60},
             {-1440, 0, 1440, 900});
  // No cards: nothing wide, one row high, centred on the tile.
  expectGrid({0, {730, 78, 0, 174}, ""}, {700, 10, 60, 60}, {0, 0, 1440, 900});
  // The worked example.
  expectGrid({3, {380, 78, 700, 174}, "380,78 616,78 852,78"}, {700, 10, 60, 60},
             {0, 0, 1440, 900});
}

}  // namespace
}  // namespace strandle
