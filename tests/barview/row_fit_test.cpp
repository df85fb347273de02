// The row's fitting: a row with room keeps the bar height's sizes; a crowded
// one scales every tile down together, never past the screen, with the grids
// and the tools still large enough to hit while the window apps can give way,
// unless that would leave the tiles that give way smaller still.

#include <gtest/gtest.h>

#include <ostream>

#include "barview/row_fit.h"

namespace strandle {
namespace {

// A bar's row: the Finder and Safari pinned, one background app, `apps`
// window apps on one desktop, Downloads, the Trash and all six tools.
RowContents rowOf(std::size_t apps) {
  RowContents row;
  row.pinned = 2;
  row.groups.push_back({apps, false, false});
  row.background = 1;
  row.favorites = {3};
  row.showsTrash = true;
  row.tools = 6;
  return row;
}

constexpr double kBarHeight = 72;
constexpr double kAvailable = 1512 - 2 * 8;

TEST(RowFitTest, ARowWithRoomKeepsTheBarHeightsSizes) {
  const TileSizes s = fittedSizes(rowOf(6), kBarHeight, kAvailable);
  EXPECT_EQ(s.gridRow, 31);
  EXPECT_EQ(s.largeIcon, 53);
  EXPECT_EQ(s.trashIcon, 45);
  EXPECT_EQ(s.tileSpacing, 2);
}

TEST(RowFitTest, EveryTileShrinksTogetherAndTheRowFitsAtAnyNumberOfApps) {
  double lastIcon = 53;
  for (const std::size_t apps : {20, 30, 36, 40, 60, 100, 300, 1000}) {
    SCOPED_TRACE(apps);
    const RowContents row = rowOf(apps);
    const TileSizes s = fittedSizes(row, kBarHeight, kAvailable);
    EXPECT_LE(rowWidth(row, s), kAvailable);
    EXPECT_GT(s.largeIcon, 0);
    EXPECT_LE(s.largeIcon, lastIcon);
    lastIcon = s.largeIcon;
    if (apps <= 40) {
      // All of them together: the grid row keeps its share of the window
      // apps' icon (31 to 53 at full size), within a point of rounding.
      EXPECT_NEAR(s.gridRow / 31, s.largeIcon / 53, 1.0 / 31 + 1.0 / 53);
      EXPECT_NEAR(s.trashIcon / 45, s.largeIcon / 53, 1.0 / 45 + 1.0 / 53);
    }
    // Until the window apps themselves run out of room (a thousand of them
    // are a point wide with their gaps).
    if (apps <= 300) {
      EXPECT_GE(s.gridRow, kSmallestHitSide);
    }
  }
}

TEST(RowFitTest, AtFortyWindowAppsTheGridsAndToolsAreLargeEnoughToHit) {
  const TileSizes s = fittedSizes(rowOf(40), kBarHeight, kAvailable);
  EXPECT_GE(s.gridRow, kSmallestHitSide);
  EXPECT_GE(s.smallIcon(), 8);
  // As large as the room allows: one more point would not fit.
  TileSizes larger = s;
  larger.largeIcon += 1;
  larger.gridRow += 1;
  larger.trashIcon += 1;
  EXPECT_GT(rowWidth(rowOf(40), larger), kAvailable);
}

TEST(RowFitTest, ARowOfManyFavouritesFitsWithTheGapsBetweenThemAndTheTrash) {
  for (const std::size_t tiles : {40, 120, 240}) {
    SCOPED_TRACE(tiles);
    RowContents row = rowOf(6);
    row.favorites.assign(tiles, 1);
    const TileSizes s = fittedSizes(row, kBarHeight, kAvailable);
    EXPECT_LE(rowWidth(row, s), kAvailable);
    EXPECT_GE(s.gridRow, kSmallestHitSide);
  }
}

// A bar crowded with favourites: the Finder pinned and in the background,
// four tools, the Trash, a first tile of `first` items, then `boxes` tiles
// of four.
RowContents favouritesRow(std::vector<std::size_t> first, std::size_t boxes) {
  RowContents row;
  row.pinned = 1;
  row.background = 1;
  row.favorites = std::move(first);
  row.favorites.insert(row.favorites.end(), boxes, 4);
  row.showsTrash = true;
  row.tools = 4;
  return row;
}

struct FavouritesCase {
  const char* name;
  RowContents row;
  double gridRow, trashIcon;
  friend void PrintTo(const FavouritesCase& c, std::ostream* os) { *os << c.name; }
};

class FavouritesFitTest : public testing::TestWithParam<FavouritesCase> {};

TEST_P(FavouritesFitTest, TheGridsGiveWayWithTheTrashRatherThanSqueezeItToASpeck) {
  // Held at 12, the grids would leave the Trash a few points wide (2 at 210
  // favourites as a0 is dragged out of its tile); scaled together with it,
  // the grids lose two points and the Trash stays large.
  const FavouritesCase& c = GetParam();
  const TileSizes s = fittedSizes(c.row, kBarHeight, kAvailable);
  EXPECT_LE(rowWidth(c.row, s), kAvailable);
  EXPECT_EQ(s.gridRow, c.gridRow);
  EXPECT_EQ(s.trashIcon, c.trashIcon);
}

INSTANTIATE_TEST_SUITE_P(AroundTwoHundredAndTenFavourites, FavouritesFitTest,
                         testing::Values(FavouritesCase{"Of186", favouritesRow({2}, 46), 12, 12},
                                         FavouritesCase{"Of206", favouritesRow({2}, 51), 10, 15},
                                         FavouritesCase{"Of210", favouritesRow({2}, 52), 10, 15},
                                         // a0 dragged out of its tile, over the gap before it.
                                         FavouritesCase{"Of210AsOneIsDraggedOut",
                                                        favouritesRow({1, 1}, 52), 10, 14},
                                         FavouritesCase{"Of214", favouritesRow({2}, 53), 10, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RowFitTest, WhenEvenTheSmallestGridsDoNotFitEverythingGivesWay) {
  RowContents row = rowOf(40);
  row.pinned = 400;  // 200 columns of the smallest grid would not fit alone
  const TileSizes s = fittedSizes(row, kBarHeight, kAvailable);
  EXPECT_LT(s.gridRow, kSmallestHitSide);
  EXPECT_LE(rowWidth(row, s), kAvailable);
}

}  // namespace
}  // namespace strandle
