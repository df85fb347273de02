// The drag state of the favourites row: where a drop would land under the
// pointer, and the 0.15 s rest before a tile becomes the target.

#include "files/favorites_drag.h"
#include "files/favorites_fixture.h"

namespace strandle {
namespace {

class FavoritesDragTest : public FavoritesFilesTest {
 protected:
  void SetUp() override {
    FavoritesFilesTest::SetUp();
    // A single tile 60 wide, a box 64 wide, a single tile, 6 apart.
    row_ = {tile("A", "a"), tile("B", "bc"), tile("C", "d")};
    drag_.frames = {{"A", {100, 10, 60, 60}}, {"B", {166, 8, 64, 64}}, {"C", {236, 10, 60, 60}}};
  }
  FavoriteTarget at(double x, double y = 40) { return drag_.update({x, y}, row_); }

  std::vector<FavoriteTile> row_;
  FavoritesDrag drag_;
};

TEST_F(FavoritesDragTest, PointerFindsTheGapOrTheTileSlot) {
  drag_.items.set({item("x")});
  struct Case {
    double x, y;
    FavoriteTarget expected;
  } cases[] = {
      {90, 40, FavoriteTarget::gap(0)},         // left of the first tile
      {114, 40, FavoriteTarget::gap(0)},        // near the left edge of a single tile
      {115, 40, FavoriteTarget::tile("A", 1)},  // margin 15 of 60, included
      {145, 40, FavoriteTarget::tile("A", 1)},
      {146, 40, FavoriteTarget::gap(1)},        // near the right edge
      {163, 40, FavoriteTarget::gap(1)},        // between tiles
      {173, 60, FavoriteTarget::gap(1)},        // a box's margin is 8, not 16
      {174, 60, FavoriteTarget::tile("B", 0)},  // upper left
      {200, 60, FavoriteTarget::tile("B", 1)},  // upper right (x ≥ midX 198)
      {180, 20, FavoriteTarget::tile("B", 2)},  // lower left
      {222, 40, FavoriteTarget::tile("B", 3)},  // lower right, on the inner edge
      {223, 40, FavoriteTarget::gap(2)},
      {400, 40, FavoriteTarget::gap(3)},  // past the last tile
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(FavoritesDragTest, ATileThatCannotTakeTheItemsGivesTheGapsBesideIt) {
  drag_.items.set({item("x"), item("y"), item("z")});
  EXPECT_EQ(at(198), FavoriteTarget::gap(2));  // centre line: the gap after
  EXPECT_EQ(at(197), FavoriteTarget::gap(1));
  EXPECT_EQ(at(130), FavoriteTarget::tile("A", 1));  // one plus three is four
}

TEST_F(FavoritesDragTest, OwnSingleTileOverItsOwnFrameIsItsGap) {
  drag_.items.set({item("a")});
  EXPECT_EQ(at(130), FavoriteTarget::gap(0));
}

TEST_F(FavoritesDragTest, EmptyRowOrNoFramesGivesTheLastGap) {
  EXPECT_EQ(drag_.update({130, 40}, {}), FavoriteTarget::gap(0));
  drag_.frames.clear();
  EXPECT_EQ(at(130), FavoriteTarget::gap(3));
}

TEST_F(FavoritesDragTest, TileBecomesTheTargetOnlyAfterTheRest) {
  drag_.items.set({item("x")});
  drag_.propose(at(130));
  EXPECT_EQ(drag_.target.get(), std::nullopt);
  advance(0.149);
  EXPECT_EQ(drag_.target.get(), std::nullopt);
  advance(0.002);
  EXPECT_EQ(drag_.target.get(), FavoriteTarget::tile("A", 1));

  // Between the slots of the target tile the pointer moves at once.
  drag_.propose(at(174, 60));
  EXPECT_EQ(drag_.target.get(), FavoriteTarget::tile("A", 1));  // another tile: it rests first
  advance(0.151);
  drag_.propose(at(222, 40));
  EXPECT_EQ(drag_.target.get(), FavoriteTarget::tile("B", 3));
}

TEST_F(FavoritesDragTest, CrossingATileOnTheWayToAGapLeavesNoTrace) {
  drag_.items.set({item("x")});
  drag_.propose(at(90));
  EXPECT_EQ(drag_.target.get(), FavoriteTarget::gap(0));
  drag_.propose(at(130));
  advance(0.1);
  drag_.propose(at(163));
  EXPECT_EQ(drag_.target.get(), FavoriteTarget::gap(1));
  advance(0.5);
  EXPECT_EQ(drag_.target.get(), FavoriteTarget::gap(1));
  EXPECT_EQ(drag_.gapIndex.get(), 1);
}

TEST_F(FavoritesDragTest, AnotherTileRestartsTheRestAndSlotsOfTheWaitingTileDoNot) {
  drag_.items.set({item("x")});
  drag_.propose(at(130));
  advance(0.1);
  drag_.propose(at(174, 60));  // B, slot 0: the rest starts anew
  advance(0.1);
  EXPECT_EQ(drag_.target.get(), std::nullopt);
  drag_.propose(at(222, 40));  // B, slot 3: the same rest goes on
  advance(0.049);
  EXPECT_EQ(drag_.target.get(), std::nullopt);
  advance(0.002);
  EXPECT_EQ(drag_.target.get(), FavoriteTarget::tile("B", 3));
}

TEST_F(FavoritesDragTest, TileTargetKeepsTheLastGapOpenInThePreview) {
  drag_.items.set({item("x")});
  drag_.propose(at(163));
  drag_.propose(at(240 + 30));  // C
  advance(0.2);
  EXPECT_EQ(drag_.target.get(), FavoriteTarget::tile("C", 1));
  EXPECT_EQ(drag_.gapIndex.get(), 1);
  EXPECT_EQ(describe(drag_.shownTiles(row_), {}, true), "A:a drop:0: B:bc C:dx");
}

TEST_F(FavoritesDragTest, ExitClearsTheTargetAndThePendingRest) {
  drag_.items.set({item("x")});
  drag_.propose(at(163));
  drag_.propose(at(130));
  drag_.propose(std::nullopt);
  advance(0.5);
  EXPECT_EQ(drag_.target.get(), std::nullopt);
  EXPECT_EQ(drag_.gapIndex.get(), std::nullopt);
  EXPECT_EQ(drag_.waiting, std::nullopt);
  EXPECT_EQ(describe(drag_.shownTiles(row_), {}, true), "A:a B:bc C:d");
}

TEST_F(FavoritesDragTest, BeginTakesTheButtonAndForgetsThePreviewFrames) {
  drag_.frames["drop:0"] = {1, 2, 3, 4};
  drag_.begin({item("x")}, false);
  EXPECT_FALSE(drag_.isActive);
  EXPECT_FALSE(drag_.frames.count("drop:0"));
  EXPECT_TRUE(drag_.frames.count("A"));
  mac().setPressedButtons(1);
  drag_.begin({item("a")}, true);
  EXPECT_TRUE(drag_.isActive);
  EXPECT_TRUE(drag_.isOwn);
}

}  // namespace
}  // namespace strandle
