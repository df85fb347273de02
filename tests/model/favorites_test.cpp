// The favourites: the start-up move from the older stored forms, the stored
// JSON, items made from URLs, and the edits that store the row and keep
// every folder's stack settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "model/model_fixture.h"
#include "platform/files.h"
#include "platform/pasteboards.h"
#include "stores/bar_settings.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

// Replaces each occurrence of `from`, left to right. `from` must not be empty: find would match at
// every position and the loop would never end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a `to` that itself contains `from` is not
  // replaced again without end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Fixture with real folders on disk in the simulated home. It does not start the store: each test
// first puts its older or broken values into the defaults, then calls start() itself, because the
// move and the checks of stored values happen there.
class FavoritesTest : public ModelTest {
 protected:
  void SetUp() override {
    boot();
    home_ = mac().home();
    for (const char* folder : {"Documents", "Desktop", "Downloads", "Documents/Project"})
      fs::create_directories(home_ + "/" + folder);
  }
  // Stores the text as raw bytes, with HOME replaced wherever it stands, in URLs as well as in
  // keys that are plain paths. The inserted home folder has unescaped slashes even where the text
  // around it writes them escaped; JSON reads both alike.
  void put(const char* key, const std::string& json) {
    const std::string text = replaced(json, "HOME", home_);
    defaults().set(key, platform::PlistData(text.begin(), text.end()));
  }
  // Gives the exact stored bytes, so a comparison also notices a value rewritten with the same
  // meaning. A missing key gives nullopt, which differs from an empty list stored as "[]".
  std::optional<std::string> stored(const char* key) const {
    const auto data = defaults().data(key);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
  }
  // Flattens the row: the order of tiles, and of items within a tile, is kept, but where one tile
  // ends and the next begins is lost.
  std::vector<std::string> itemPaths() {
    std::vector<std::string> out;
    for (const FavoriteTile& tile : *store().favorites)
      for (const FavoriteItem& item : tile.items) out.push_back(item.url().path());
    return out;
  }
  FileURL folder(const std::string& relative) const {
    return FileURL::fromPath(home_ + "/" + relative, true);
  }

  std::string home_;
};

// One start-up state and the row it must lead to. A nullopt in `shelf` or `stacks` means that the
// key is not stored at all. `writesShelf` tells whether the start must store a new row or leave
// the stored bytes as they were.
struct MigrationCase {
  const char* name;
  std::optional<std::string> shelf;
  std::optional<std::string> stacks;
  std::vector<std::string> folders;  // relative to the home folder, in row order
  bool writesShelf;
};

class FavoritesMigrationTest : public FavoritesTest,
                               public testing::WithParamInterface<MigrationCase> {};

TEST_P(FavoritesMigrationTest, StartsWithTheStoredRowOrMovesTheOlderForm) {
  const MigrationCase& c = GetParam();
  if (c.shelf) put("shelf", *c.shelf);
  if (c.stacks) put("stacks", *c.stacks);
  // Read back after put() has filled in the home folder and before start() can write, so it holds
  // just what the start finds.
  const auto before = stored("shelf");
  start();

  std::vector<std::string> expected;
  for (const auto& f : c.folders) expected.push_back(home_ + "/" + f);
  EXPECT_EQ(itemPaths(), expected);
  for (const FavoriteTile& tile : *store().favorites) {
    EXPECT_EQ(tile.items.size(), 1u);
    EXPECT_TRUE(tile.items[0].isFolder());
    // Only a newly made row gets fresh ids, which must be upper-case UUIDs in the 8-4-4-4-12 form.
    // A row read from "shelf" keeps whatever ids it had, such as "A".
    if (c.writesShelf) {
      EXPECT_TRUE(
          std::regex_match(tile.id, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
          << tile.id;
    }
  }
  if (c.writesShelf) {
    // Reads the stored row back and compares it whole, ids and settings included, so the store and
    // the defaults cannot drift apart at the first start.
    EXPECT_EQ(BarSettings::favoritesShelf(), *store().favorites);
  } else {
    // Compares bytes, not meaning: the case with "[ ]" would fail if the empty row were written
    // again as "[]".
    EXPECT_EQ(stored("shelf"), before);
  }
  // "stacks" is only ever read.
  EXPECT_EQ(stored("stacks").has_value(), c.stacks.has_value());
}

// A "shelf" that reads wins, even an empty one. Otherwise "stacks" is moved in its order, and an
// empty list there gives an empty row. Downloads appears only when neither reads: one entry lacks
// its arrangement, another has arrangement 0, and either makes its whole value unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoritesMigrationTest,
    testing::Values(
        MigrationCase{"NothingStored", std::nullopt, std::nullopt, {"Downloads"}, true},
        MigrationCase{"OlderStacksInOrder",
                      std::nullopt,
                      R"([{"url":"file://HOME/Documents/","arrangement":1},
                          {"url":"file://HOME/Desktop/","arrangement":3,"layout":3},
                          {"url":"file://HOME/Downloads/","arrangement":2,"layout":2}])",
                      {"Documents", "Desktop", "Downloads"},
                      true},
        MigrationCase{"EmptyStacks", std::nullopt, "[]", {}, true},
        MigrationCase{"UnreadableStacks",
                      std::nullopt,
                      R"([{"url":"file://HOME/Documents/"}])",
                      {"Downloads"},
                      true},
        MigrationCase{"EmptyShelfIsKept",
                      "[ ]",
                      R"([{"url":"file://HOME/Desktop/","arrangement":1}])",
                      {},
                      false},
        MigrationCase{
            "ShelfWinsOverStacks",
            R"([{"id":"A","items":[{"folder":{"_0":{"url":"file:\/\/HOME\/Desktop\/","arrangement":2,"layout":3}}}]}])",
            R"([{"url":"file://HOME/Documents/","arrangement":1}])",
            {"Desktop"},
            false},
        MigrationCase{
            "UnreadableShelfFallsBack",
            R"([{"id":"A","items":[{"folder":{"_0":{"url":"file://HOME/Desktop/","arrangement":0}}}]}])",
            std::nullopt,
            {"Downloads"},
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// The older entry has no layout, so the move must fill one in: 2 in the stored text, the grid. Its
// arrangement 5 must survive as `kind`.
TEST_F(FavoritesTest, OlderStackWithoutLayoutBecomesAGridStackedOnce) {
  put("stacks", R"([{"url":"file://HOME/Documents/","arrangement":5}])");
  start();
  const auto shelf = stored("shelf");
  ASSERT_TRUE(shelf);
  EXPECT_NE(shelf->find(R"("layout":2)"), std::string::npos) << *shelf;
  ASSERT_EQ(store().favorites->size(), 1u);
  EXPECT_EQ(store().favorites->front().items[0].stack()->arrangement, StackArrangement::kind);

  // A later start finds "shelf" and leaves it untouched.
  store_.reset();
  // The defaults outlive the store, so dropping the store and starting again acts as the next run
  // of the program.
  start();
  EXPECT_EQ(stored("shelf"), shelf);
}

// The tile has no id, which makes the whole row unreadable although its file item is well formed.
TEST_F(FavoritesTest, UnreadableShelfIsKeptAsideBeforeItIsOverwrittenAndLoggedOnce) {
  const std::string broken = R"([{"items":[{"file":{"_0":"file://HOME/Documents/a.txt"}}]}])";
  put("shelf", broken);
  start();
  EXPECT_EQ(stored("shelfUnreadable"), replaced(broken, "HOME", home_));
  EXPECT_EQ(itemPaths(), std::vector<std::string>{home_ + "/Downloads"});
  EXPECT_TRUE(BarSettings::favoritesShelf());

  // The first start has replaced the broken row with one that reads, so the second finds nothing
  // to keep aside and must log nothing more.
  store_.reset();
  start();
  int notes = 0;
  for (const auto& line : lines("DockStore"))
    notes += line.find("favourites could not be read") != std::string::npos;
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(stored("shelfUnreadable"), replaced(broken, "HOME", home_));
}

// Two different broken rows, one without an id and one with a bad URL, are met by two starts. The
// second copy goes under a numbered key, since reusing the first key would lose the earlier row.
TEST_F(FavoritesTest, EveryUnreadableShelfIsKeptUnderAKeyOfItsOwn) {
  const std::string first = R"([{"items":[]}])";
  const std::string second = R"([{"id":"B","items":[{"file":{"_0":"not a url"}}]}])";
  put("shelf", first);
  start();
  store_.reset();
  // The first start has overwritten "shelf" with a readable row, so a broken one has to be put
  // there again.
  put("shelf", second);
  start();
  EXPECT_EQ(stored("shelfUnreadable"), first);
  EXPECT_EQ(stored("shelfUnreadable2"), second);
  int notes = 0;
  for (const auto& line : lines("DockStore"))
    notes += line.find("favourites could not be read") != std::string::npos;
  EXPECT_EQ(notes, 2);
}

// Unlike the row, where one bad item spoils everything, the folder settings lose only the entry
// that does not read: here Desktop, with its arrangement 0.
TEST_F(FavoritesTest, FolderSettingsAreReadEntryByEntryAndTheUnreadableValueIsKept) {
  const std::string broken =
      R"({"HOME/Documents":{"url":"file://HOME/Documents/","arrangement":1,"layout":3},
          "HOME/Desktop":{"url":"file://HOME/Desktop/","arrangement":0}})";
  put("folderStacks", broken);
  // A folder whose entry reads keeps its settings; the other gets the default.
  EXPECT_EQ(FavoriteItem::fromURL(folder("Documents")).stack()->layout, StackLayout::list);
  EXPECT_EQ(FavoriteItem::fromURL(folder("Desktop")).stack()->arrangement,
            StackArrangement::dateAdded);

  // The start-up sync adds Downloads: the stored value is kept before it is replaced.
  start();
  EXPECT_EQ(stored("folderStacksUnreadable"), replaced(broken, "HOME", home_));
  const auto stacks = BarSettings::folderStacks();
  // Documents, which was read, and Downloads, added by the start. The Desktop entry is gone from
  // the live value and survives only in the copy kept aside.
  EXPECT_EQ(stacks.size(), 2u);
  EXPECT_EQ(stacks.at(home_ + "/Documents").layout, StackLayout::list);
  EXPECT_TRUE(stacks.count(home_ + "/Downloads"));

  store_.reset();
  start();
  int notes = 0;
  for (const auto& line : lines("DockStore"))
    notes += line.find("folder settings could not be read") != std::string::npos;
  EXPECT_EQ(notes, 1);
}

TEST_F(FavoritesTest, StoredJSONEscapesEverySlash) {
  start();
  for (const char* key : {"shelf", "folderStacks"}) {
    const auto text = stored(key);
    ASSERT_TRUE(text) << key;
    EXPECT_NE(text->find(R"(file:\/\/)"), std::string::npos) << *text;
    // Looking at the character before each slash stays in range: both values are JSON containers,
    // so the text opens with a bracket or brace and no slash stands at index 0.
    for (std::size_t at = text->find('/'); at != std::string::npos; at = text->find('/', at + 1))
      EXPECT_EQ((*text)[at - 1], '\\') << *text;
  }
  EXPECT_EQ(BarSettings::favoritesShelf(), *store().favorites);
}

// Four URLs give two items: the first two name Downloads once ".." is resolved, and Desktop comes
// twice.
TEST_F(FavoritesTest, DroppedURLsBecomeOneItemPerPathReusingFavourites) {
  start();
  store().updateStacks(folder("Downloads"),
                       [](StackItem& s) { s.arrangement = StackArrangement::kind; });
  const auto items =
      store().favoriteItems({FileURL::fromPath(home_ + "/Documents/../Downloads", true),
                             folder("Downloads"), folder("Desktop"), folder("Desktop")});
  ASSERT_EQ(items.size(), 2u);
  // The arrangement set above, not the default `dateAdded`, shows that the existing favourite was
  // reused rather than made anew from its URL.
  EXPECT_EQ(items[0].stack()->arrangement, StackArrangement::kind);
  EXPECT_EQ(items[1].id(), home_ + "/Desktop");
}

// Two things must agree: the id noted when the drag began and the favourite type on the drag
// pasteboard. The note alone may be left over from an earlier drag.
TEST_F(FavoritesTest, AFavouriteDragIsKnownOnlyWhileThePasteboardCarriesIt) {
  start();
  const FavoriteItem downloads = store().favorites->front().items[0];
  const ui::DragItem carried = store().favoriteItemProvider(downloads);
  EXPECT_EQ(store().draggingFavoriteID, downloads.id());
  EXPECT_TRUE(carried.hasType(DockStore::kFavoriteType));
  EXPECT_FALSE(store().draggedFavorite());  // nothing on the drag pasteboard yet

  auto& drag = mac().pasteboards().named(platform::kDragPasteboard);
  drag.clearContents();
  // The carried data is a mere 'x', so the favourite found below must come from the noted id and
  // not from the pasteboard's bytes.
  drag.writeItems({{{DockStore::kFavoriteType, platform::PlistData{'x'}}}});
  EXPECT_EQ(store().draggedFavorite(), downloads);
  // A drag from the Finder replaces the pasteboard: the old note means nothing.
  const std::string url = FileURL::fromPath(home_ + "/Documents").absoluteString;
  drag.clearContents();
  drag.writeItems({{{platform::pbtype::kFileURL, platform::PlistData(url.begin(), url.end())}}});
  EXPECT_FALSE(store().draggedFavorite());
  EXPECT_EQ(store().draggedFileURLs(),
            std::vector<FileURL>{FileURL::fromPath(home_ + "/Documents")});
}

// Unknown keys are passed over and a missing layout is allowed. A tile needs its id, and an item
// must be exactly one of file or folder: both or neither fails. Arrangement 5 reads but 6 does
// not, and layout 1 is refused.
TEST(FavoriteJSONTest, WhatDoesNotReadMakesTheWholeValueUnreadable) {
  struct Case {
    const char* json;
    bool reads;
  } cases[] = {
      {R"([{"id":"A","items":[{"file":{"_0":"file:///Users/me/a%20b.pdf"}}]}])", true},
      {R"([{"id":"A","items":[{"file":{"_0":"file:\/\/\/Users\/me\/a.pdf"}}],"extra":1}])", true},
      {R"([{"id":"A","items":[{"folder":{"_0":{"url":"file:///x/","arrangement":5}}}]}])", true},
      {R"([{"id":"A","items":[{"file":{"_0":"file:///a"},"folder":{"_0":{"url":"file:///x/","arrangement":1}}}]}])",
       false},
      {R"([{"id":"A","items":[{}]}])", false},
      {R"([{"items":[]}])", false},
      {R"([{"id":"A","items":[{"file":{"_0":"not a url"}}]}])", false},
      {R"([{"id":"A","items":[{"folder":{"_0":{"url":"file:///x/","arrangement":6}}}]}])", false},
      {R"([{"id":"A","items":[{"folder":{"_0":{"url":"file:///x/","arrangement":1,"layout":1}}}]}])",
       false},
  };
  for (const Case& c : cases) {
    bool reads = true;
    try {
      (void)nlohmann::json::parse(c.json).get<std::vector<FavoriteTile>>();
    } catch (const nlohmann::json::exception&) {
      reads = false;
    }
    EXPECT_EQ(reads, c.reads) << c.json;
  }
}

// The two items cover both kinds, and the folder has an arrangement and layout other than the
// defaults, so a field dropped on the way would show.
TEST(FavoriteJSONTest, RoundTripKeepsEveryField) {
  const std::vector<FavoriteTile> tiles{
      {"T1",
       {FavoriteItem::folder({FileURL::fromPath("/Users/me/Downloads", true),
                              StackArrangement::dateModified, StackLayout::list}),
        FavoriteItem::file(FileURL::fromPath("/Users/me/My Report.pdf"))}}};
  const nlohmann::json json = tiles;
  // The space in the path is percent-encoded in the stored URL, which must decode to the same path
  // when read back.
  EXPECT_EQ(json[0]["items"][1]["file"]["_0"], "file:///Users/me/My%20Report.pdf");
  EXPECT_EQ(json.get<std::vector<FavoriteTile>>(), tiles);
}

// The disk decides the kind. A link to a folder counts as a folder but keeps the link's own path,
// while ".." is resolved. An application package is a file although it is a directory, and so is a
// path where nothing exists.
TEST_F(FavoritesTest, URLsBecomeFoldersOrFiles) {
  fs::create_directories(home_ + "/Tools.app/Contents");
  std::ofstream(home_ + "/report.pdf") << "x";
  fs::create_directory_symlink(home_ + "/Documents/Project", home_ + "/ProjectLink");
  fs::create_symlink(home_ + "/report.pdf", home_ + "/ReportLink");
  start();
  struct Case {
    std::string path;
    bool isFolder;
    std::string keptPath;
  } cases[] = {
      {"/Documents/../Documents/Project", true, "/Documents/Project"},
      {"/ProjectLink", true, "/ProjectLink"},
      {"/ReportLink", false, "/ReportLink"},
      {"/Tools.app", false, "/Tools.app"},
      {"/report.pdf", false, "/report.pdf"},
      {"/missing", false, "/missing"},
  };
  for (const Case& c : cases) {
    // The URL is made without saying that it is a folder, so the answer has to come from looking
    // at the disk.
    const FavoriteItem item = FavoriteItem::fromURL(FileURL::fromPath(home_ + c.path));
    EXPECT_EQ(item.isFolder(), c.isFolder) << c.path;
    EXPECT_EQ(item.url().path(), home_ + c.keptPath) << c.path;
    if (c.isFolder) {
      EXPECT_EQ(item.stack()->arrangement, StackArrangement::dateAdded);
      EXPECT_EQ(item.stack()->layout, StackLayout::grid);
    }
  }
  // Even with the URL marked as a folder, the package's name is shown without its extension.
  EXPECT_EQ(FavoriteItem::fromURL(FileURL::fromPath(home_ + "/Tools.app", true)).displayName(),
            "Tools");
}

// Three edits change nothing: an empty one, one that sets the arrangement Downloads already has,
// and the removal of an unknown id. Neither the stored bytes nor the file progress subscriptions
// may change.
TEST_F(FavoritesTest, EditsStoreTheRowOnlyWhenItChanges) {
  start();
  const auto subscribed = mac().simFileProgress().subscribedPaths();
  const auto shelf = stored("shelf");
  store().updateFavorites([](std::vector<FavoriteTile>&) {});
  store().updateStacks(folder("Downloads"),
                       [](StackItem& s) { s.arrangement = StackArrangement::dateAdded; });
  store().removeFavorite(home_ + "/nowhere");
  EXPECT_EQ(stored("shelf"), shelf);
  EXPECT_EQ(mac().simFileProgress().subscribedPaths(), subscribed);

  // The gap numbered with the row's size lies behind the last tile: with Downloads alone it is gap
  // 1, and both folders follow in the order given.
  store().insertFavorites(
      {FavoriteItem::fromURL(folder("Documents")), FavoriteItem::fromURL(folder("Desktop"))},
      FavoriteTarget::gap(static_cast<int>(store().favorites->size())));
  EXPECT_EQ(itemPaths(), (std::vector<std::string>{home_ + "/Downloads", home_ + "/Documents",
                                                   home_ + "/Desktop"}));
  EXPECT_EQ(BarSettings::favoritesShelf(), *store().favorites);
  EXPECT_EQ(store().finderIcons.watchedPaths().size(), 3u);
  EXPECT_EQ(store().fileProgress.subscribedPaths().size(), 3u);
}

TEST_F(FavoritesTest, FolderSettingsAreRememberedAcrossRemovalAndForEveryCopy) {
  start();
  // The same folder in two tiles: both are edited.
  store().insertFavorites({FavoriteItem::fromURL(folder("Downloads"))}, FavoriteTarget::gap(0));
  // Downloads was moved, not doubled, by the insertion, so it is tile 0 and the pushed tile is
  // tile 1. Copying that tile's folder into tile 0 puts Documents in the row twice.
  store().updateFavorites([&](std::vector<FavoriteTile>& tiles) {
    tiles.push_back(
        {"second",
         {FavoriteItem::folder({folder("Documents"), StackArrangement::name, StackLayout::grid})}});
    tiles[0].items.push_back(FavoriteItem::folder(*tiles[1].items[0].stack()));
  });
  store().updateStacks(folder("Documents"), [](StackItem& s) { s.layout = StackLayout::list; });
  int lists = 0;
  for (const FavoriteTile& tile : *store().favorites)
    for (const FavoriteItem& item : tile.items)
      lists += item.isFolder() && item.stack()->layout == StackLayout::list;
  // Both copies of Documents changed with one call; Downloads still has the grid and is not
  // counted.
  EXPECT_EQ(lists, 2);

  // One removal by id takes the folder out of both tiles, yet its remembered settings stay in the
  // defaults.
  store().removeFavorite(home_ + "/Documents");
  EXPECT_EQ(itemPaths(), std::vector<std::string>{home_ + "/Downloads"});
  EXPECT_EQ(BarSettings::folderStacks().at(home_ + "/Documents").layout, StackLayout::list);
  const FavoriteItem again = FavoriteItem::fromURL(folder("Documents"));
  EXPECT_EQ(again.stack()->layout, StackLayout::list);
  // The default would be `dateAdded`, so `name` can only come from the remembered settings.
  EXPECT_EQ(again.stack()->arrangement, StackArrangement::name);
}

// Each drop starts from the same unchanged row. A holds two items, so three more would make five,
// over the limit of four. Slot 9 lies past A's end and means its end. Dropping an item already in
// the row moves it: /a leaves A, which keeps /b, and becomes the last tile.
TEST(FavoriteDropTest, DroppedItemsJoinATileOfAtMostFourOrBecomeTiles) {
  const auto file = [](const char* name) { return FavoriteItem::file(FileURL::fromPath(name)); };
  const std::vector<FavoriteTile> row{{"A", {file("/a"), file("/b")}}, {"B", {file("/c")}}};
  // Reduces a row to item ids, one list per tile, so the expected values show the grouping but not
  // the ids of new tiles.
  const auto paths = [](const std::vector<FavoriteTile>& tiles) {
    std::vector<std::vector<std::string>> out;
    for (const auto& t : tiles) {
      out.emplace_back();
      for (const auto& i : t.items) out.back().push_back(i.id());
    }
    return out;
  };
  using Paths = std::vector<std::vector<std::string>>;
  // Into tile A at slot 1.
  EXPECT_EQ(paths(FavoriteTile::applyDrop({file("/d")}, FavoriteTarget::tile("A", 1), {}, row)),
            (Paths{{"/a", "/d", "/b"}, {"/c"}}));
  // Five together would be too many: new tiles right after A.
  EXPECT_EQ(paths(FavoriteTile::applyDrop({file("/d"), file("/e"), file("/f")},
                                          FavoriteTarget::tile("A", 0), {}, row)),
            (Paths{{"/a", "/b"}, {"/d"}, {"/e"}, {"/f"}, {"/c"}}));
  // Moving /c into A empties B, which goes.
  EXPECT_EQ(paths(FavoriteTile::applyDrop({file("/c")}, FavoriteTarget::tile("A", 9), {}, row)),
            (Paths{{"/a", "/b", "/c"}}));
  // A gap past the end appends.
  EXPECT_EQ(paths(FavoriteTile::applyDrop({file("/a")}, FavoriteTarget::gap(7), {}, row)),
            (Paths{{"/b"}, {"/c"}, {"/a"}}));
}

}  // namespace
}  // namespace strandle
