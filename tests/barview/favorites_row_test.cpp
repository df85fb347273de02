// The favourites row on a bar: its tiles and boxes, a click that opens a file
// (its icon flying up) or toggles a folder's stack, the ring while a download
// runs, and the icon that flies into the folder when it lands.

#include <filesystem>
#include <fstream>

#include "barview/barview_fixture.h"
#include "flights/window_animator.h"
#include "stacks/stack_controller.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

class FavoritesRowTest : public BarViewTest {
 protected:
  void SetUp() override {
    boot(desk(72));
    home_ = mac().home();
    fs::create_directories(home_ + "/Documents");
    std::ofstream(home_ + "/Documents/report.txt") << "report";
  }
  const std::vector<TileFlight>& flights() { return controller().store().animator().tileFlights; }

  std::string home_;
};

TEST_F(FavoritesRowTest, TheRowStandsBetweenTheBackgroundAppsAndTheTrash) {
  const std::string text = dump();
  const base::Rect downloads = frameOf(line(text, "label=\"Downloads\""));
  const base::Rect trash = frameOf(line(text, "label=\"Trash\""));
  ASSERT_FALSE(downloads.isNull()) << text;
  EXPECT_LT(downloads.maxX(), trash.minX());
  // A single tile: the icon (45 on a 72-point bar) with its padding.
  EXPECT_DOUBLE_EQ(downloads.width(), 45 + 2 * 0.14 * 45);

  // A file dropped onto the tile makes it a 2×2 box of small icons.
  store().insertFavorites(
      {FavoriteItem::fromURL(FileURL::fromPath(home_ + "/Documents/report.txt"))},
      FavoriteTarget::tile(store().favorites->front().id, 1));
  advance(0.5);
  const std::string boxed = dump();
  const base::Rect small = frameOf(line(boxed, "label=\"Downloads\""));
  const base::Rect report = frameOf(line(boxed, "label=\"report.txt\""));
  EXPECT_DOUBLE_EQ(small.width(), 31);  // a cell of floor((72 − 10) / 2)
  EXPECT_DOUBLE_EQ(report.minX() - small.minX(), 33);
  EXPECT_DOUBLE_EQ(report.minY(), small.minY());
}

TEST_F(FavoritesRowTest, AFolderClickTogglesItsStackAndAFileClickOpensItWithAFlight) {
  ASSERT_TRUE(bar().panel->click(centre("Downloads"), false));
  advance(0.1);
  ASSERT_TRUE(controller().stacks().model.stack.get());
  EXPECT_EQ(controller().stacks().model.stack.get()->id(), home_ + "/Downloads");
  ASSERT_TRUE(bar().panel->click(centre("Downloads"), false));
  advance(0.1);
  EXPECT_FALSE(controller().stacks().model.stack.get());
  EXPECT_TRUE(flights().empty());

  store().insertFavorites(
      {FavoriteItem::fromURL(FileURL::fromPath(home_ + "/Documents/report.txt"))},
      FavoriteTarget::gap(1));
  advance(0.5);
  ASSERT_TRUE(bar().panel->click(centre("report.txt"), false));
  advance(0.1);
  ASSERT_EQ(flights().size(), 1u);
  EXPECT_EQ(flights()[0].kind, TileFlight::Kind::upFromTile);
  EXPECT_TRUE(flights()[0].start.contains(centre("report.txt")));
  const auto opened = mac().dump()["opened"];
  EXPECT_NE(std::find(opened.begin(), opened.end(),
                      FileURL::fromPath(home_ + "/Documents/report.txt").absoluteString),
            opened.end())
      << opened;
}

TEST_F(FavoritesRowTest, ADownloadShowsARingThenItsIconFliesIntoTheFolder) {
  auto& downloads = mac().simFileProgress();
  auto progress = downloads.download(home_ + "/Downloads/big.zip");
  progress->total_ = 100;
  progress->completed_ = 40;
  advance(0.3);
  EXPECT_NE(dump().find("downloadRing"), std::string::npos);

  std::ofstream(home_ + "/Downloads/big.zip") << "zip";
  downloads.unpublish(progress);
  advance(0.2);
  EXPECT_TRUE(flights().empty());
  advance(0.5);
  ASSERT_EQ(flights().size(), 1u);
  EXPECT_EQ(flights()[0].kind, TileFlight::Kind::intoTile);
  // A square of the icon's size centred on the item.
  const base::Point item = centre("Downloads");
  EXPECT_DOUBLE_EQ(flights()[0].start.width(), 0.8 * 45);
  EXPECT_NEAR(flights()[0].start.midX(), item.x, 0.01);
  advance(1);
  EXPECT_EQ(dump().find("downloadRing"), std::string::npos);
}

TEST_F(FavoritesRowTest, ARightClickOpensTheFolderOrFileMenuAndItsChoicesAct) {
  // The folder's menu: its order is stored for the folder.
  mac().queueMenuAnswer("Sort By > Kind");
  mac().movePointer({40, 400});  // where a menu at the pointer would show
  ASSERT_TRUE(bar().panel->rightClick(centre("Downloads")));
  advance(0.1);
  ASSERT_FALSE(mac().menusShown().empty());
  // Above the tile, its left edge 12 pt left of the tile's centre.
  const base::Rect tile = bar().panel->findAccessible("Downloads")->screenFrame;
  EXPECT_DOUBLE_EQ(mac().menuLocations().back().x, tile.midX() - 12);
  EXPECT_GT(mac().menuLocations().back().y, tile.maxY() + 4);
  EXPECT_EQ(mac().menusShown().back(),
            (std::vector<std::string>{"Sort By", "View Content As", "-",
                                      "Open \u201CDownloads\u201D", "-", "Remove from Favorites"}));
  const StackItem* downloads = store().favorites->front().items.front().stack();
  ASSERT_TRUE(downloads);
  EXPECT_EQ(downloads->arrangement, StackArrangement::kind);

  // A file's menu: "Show in Finder" selects it, "Remove from Favorites" takes it off the row.
  const std::string report = home_ + "/Documents/report.txt";
  store().insertFavorites({FavoriteItem::fromURL(FileURL::fromPath(report))},
                          FavoriteTarget::gap(1));
  advance(0.5);
  mac().queueMenuAnswer("Show in Finder");
  ASSERT_TRUE(bar().panel->rightClick(centre("report.txt")));
  advance(0.1);
  EXPECT_EQ(mac().menusShown().back(),
            (std::vector<std::string>{"Open", "Show in Finder", "-", "Remove from Favorites"}));
  const auto opened = mac().dump()["opened"];
  EXPECT_NE(std::find(opened.begin(), opened.end(), report), opened.end()) << opened;

  mac().queueMenuAnswer("Remove from Favorites");
  ASSERT_TRUE(bar().panel->rightClick(centre("report.txt")));
  advance(0.5);
  for (const FavoriteTile& tile : *store().favorites)
    for (const FavoriteItem& item : tile.items) EXPECT_NE(item.id(), report);
  EXPECT_EQ(dump().find("report.txt"), std::string::npos);
}

}  // namespace
}  // namespace strandle
