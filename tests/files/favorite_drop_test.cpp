// The drop rule: where dropped items land in the favourites row, for the
// commit (fresh ids) and the preview ("drop:n" ids, an open gap).

#include <regex>

#include "files/favorites_fixture.h"

namespace strandle {
namespace {

// Checks a pure row-to-row function by writing both the row and the result as short text. A table
// entry turns the letters of `dropped` into items, applies the drop to the fixed row and compares
// what `describe` prints with `expected`, where "*" stands for a tile whose id is not one of the
// row's. So an expectation shows the order, the contents and also which tiles kept their identity.
// Single tests after the table use rows of their own for an empty row, an emptied box, the preview
// and the lookup by path.
struct DropCase {
  const char* name;
  std::string dropped;  // item names
  FavoriteTarget target;
  std::string expected;
};

class FavoriteDropTest : public FavoritesFilesTest, public testing::WithParamInterface<DropCase> {};

// A, B, C hold one item each, D three, E four.
const std::vector<FavoriteTile> kRow = {tile("A", "a"), tile("B", "b"), tile("C", "c"),
                                        tile("D", "def"), tile("E", "ghij")};
// The ids that `describe` prints as they are. A tile that should survive a drop but came back
// under a fresh id would show as "*" and fail its case.
const std::vector<std::string> kIDs = {"A", "B", "C", "D", "E"};

TEST_P(FavoriteDropTest, LandsWhereTheRuleSays) {
  const DropCase& c = GetParam();
  std::vector<FavoriteItem> items;
  for (const char n : c.dropped) items.push_back(item(std::string(1, n)));
  // No open gap is passed, as this is the commit; only a preview is given one, in the test further
  // down.
  const auto tiles = FavoriteTile::applyDrop(items, c.target, std::nullopt, kRow);
  EXPECT_EQ(describe(tiles, kIDs), c.expected);
  for (const FavoriteTile& t : tiles) {
    // Tiles that kept their id are skipped; what remains was made by the drop and must carry an
    // uppercase UUID. The text comparison can't see this, since it prints "*" for whatever unknown
    // id it meets.
    if (std::find(kIDs.begin(), kIDs.end(), t.id) != kIDs.end()) continue;
    EXPECT_TRUE(std::regex_match(t.id, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
  }
}

// Gap numbers count the row as it was before the dropped items left it: "a" to gap 2 lands between
// B and C, although A is gone by then. The limit of four, however, is checked without the dropped
// items: "j" leaves E with three, so it fits back in at slot 0, while "xy" onto D would make 3 + 2
// = 5 and become single tiles right after D.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoriteDropTest,
    testing::Values(
        DropCase{"OwnItemToALaterGap", "a", FavoriteTarget::gap(2), "B:b *:a C:c D:def E:ghij"},
        DropCase{"OwnItemToTheFirstGap", "c", FavoriteTarget::gap(0), "*:c A:a B:b D:def E:ghij"},
        DropCase{"NewItemsInAGapInOrder", "xy", FavoriteTarget::gap(1),
                 "A:a *:x *:y B:b C:c D:def E:ghij"},
        DropCase{"GapBeforeTheRowIsTheFirstGap", "x", FavoriteTarget::gap(-1),
                 "*:x A:a B:b C:c D:def E:ghij"},
        DropCase{"GapAtTheRowEnd", "x", FavoriteTarget::gap(5), "A:a B:b C:c D:def E:ghij *:x"},
        DropCase{"GapPastTheRowEnd", "x", FavoriteTarget::gap(40), "A:a B:b C:c D:def E:ghij *:x"},
        DropCase{"TileSlotOfABoxOfThree", "x", FavoriteTarget::tile("D", 1),
                 "A:a B:b C:c D:dxef E:ghij"},
        DropCase{"SlotPastTheItemsGoesLast", "x", FavoriteTarget::tile("D", 3),
                 "A:a B:b C:c D:defx E:ghij"},
        DropCase{"SingleTileBecomesABox", "x", FavoriteTarget::tile("B", 1),
                 "A:a B:bx C:c D:def E:ghij"},
        DropCase{"FullTileTakesNoMore", "x", FavoriteTarget::tile("E", 0),
                 "A:a B:b C:c D:def E:ghij *:x"},
        DropCase{"TwoIntoThreeWouldMakeFive", "xy", FavoriteTarget::tile("D", 0),
                 "A:a B:b C:c D:def *:x *:y E:ghij"},
        DropCase{"ItemOfAFullTileMovesToItsFront", "j", FavoriteTarget::tile("E", 0),
                 "A:a B:b C:c D:def E:jghi"},
        DropCase{"ItemOntoItsOwnSingleTileIsReplaced", "b", FavoriteTarget::tile("B", 1),
                 "A:a *:b C:c D:def E:ghij"},
        DropCase{"ItemMovesOutOfABoxIntoAnother", "d", FavoriteTarget::tile("B", 0),
                 "A:a B:db C:c D:ef E:ghij"},
        DropCase{"UnknownTileGoesToTheEnd", "x", FavoriteTarget::tile("Z", 0),
                 "A:a B:b C:c D:def E:ghij *:x"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no tile to match, the target falls back to the end of the row, here also its start, and
// each item gets a tile of its own in the order dropped.
TEST_F(FavoritesFilesTest, ATileTargetOnAnEmptyRowMakesTheRow) {
  const auto tiles = FavoriteTile::applyDrop({item("x"), item("y")}, FavoriteTarget::tile("A", 0),
                                             std::nullopt, {});
  EXPECT_EQ(describe(tiles, {}), "*:x *:y");
}

// Taking out both items leaves T with nothing to merge into, so its id goes too. The new tiles
// stand where T stood, not at the end of the row.
TEST_F(FavoritesFilesTest, BothItemsOfABoxDroppedOntoItReplaceItBySingleTiles) {
  const auto tiles =
      FavoriteTile::applyDrop({item("a"), item("b")}, FavoriteTarget::tile("T", 0), std::nullopt,
                              {tile("S", "s"), tile("T", "ab"), tile("U", "u")});
  EXPECT_EQ(describe(tiles, {"S", "T", "U"}), "S:s *:a *:b U:u");
}

TEST_F(FavoritesFilesTest, PreviewNamesNewTilesAndKeepsTheGapOpenForAMerge) {
  const std::vector<FavoriteTile> row = {tile("A", "a"), tile("B", "b"), tile("C", "c")};
  EXPECT_EQ(describe(FavoriteTile::previewDrop({item("x"), item("y")}, FavoriteTarget::gap(1),
                                               std::nullopt, row),
                     {}, true),
            "A:a drop:0:x drop:1:y B:b C:c");
  // A merge into C while the last gap was 1: one empty tile per item there.
  EXPECT_EQ(describe(FavoriteTile::previewDrop({item("x")}, FavoriteTarget::tile("C", 0), 1, row),
                     {}, true),
            "A:a drop:0: B:b C:xc");
  // The commit never keeps a gap open.
  EXPECT_EQ(describe(FavoriteTile::applyDrop({item("x")}, FavoriteTarget::tile("C", 0),
                                             std::nullopt, row),
                     {"A", "B", "C"}),
            "A:a B:b C:xc");
}

// Both tiles hold the path "/f/a", the first as a file and the second as a folder, so `isFolder`
// tells which one was found.
TEST_F(FavoritesFilesTest, ItemWithPathIsTheFirstInRowOrder) {
  std::vector<FavoriteTile> row = {tile("A", "a"), tile("B", "ba")};
  row[1].items[1] = FavoriteItem::folder({FileURL::fromPath("/f/a", true)});
  const auto found = FavoriteTile::item("/f/a", row);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->isFolder());
  EXPECT_FALSE(FavoriteTile::item("/f/z", row));
}

}  // namespace
}  // namespace strandle
