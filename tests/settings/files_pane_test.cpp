// The Favorites pane: a place switch puts the place on the bar as a tile of
// its own and takes it out of every tile; chosen files follow the last tile
// in the panel's order; the other favourites can be removed; the Trash switch.

#include <gtest/gtest.h>

#include "app/app_controller.h"
#include "model/dock_store.h"
#include "platform/files.h"
#include "settings/files_pane.h"
#include "settings/icon_bitmaps.h"
#include "settings/settings_fixture.h"
#include "settings/text_frames.h"
#include "sim/desktop.h"
#include "sim/program_icon.h"

namespace strandle {
namespace {

class FilesPaneTest : public SettingsTest {
 protected:
  DockStore& store() { return controller().store(); }
  // The paths of each tile, in bar order.
  std::vector<std::vector<std::string>> tiles() {
    std::vector<std::vector<std::string>> out;
    for (const FavoriteTile& tile : store().favorites.get()) {
      out.emplace_back();
      for (const FavoriteItem& item : tile.items) out.back().push_back(item.id());
    }
    return out;
  }
  std::string folder(platform::StandardFolder f) {
    return platform::Platform::current().fileSystem().folder(f);
  }
  void showPane() {
    store().updateFavorites([](std::vector<FavoriteTile>& t) { t.clear(); });
    open();
    clickOn("Favorites");
  }
};

TEST_F(FilesPaneTest, APlaceSwitchAddsATileAndRemovesThePlaceFromEveryTile) {
  start();
  showPane();
  const std::string downloads = folder(platform::StandardFolder::downloads);
  const std::string name = platform::Platform::current().fileSystem().displayName(downloads);
  clickOn(name);
  ASSERT_EQ(tiles().size(), 1u);
  EXPECT_EQ(tiles()[0].size(), 1u);
  EXPECT_TRUE(store().favorites->front().items[0].isFolder());
  // In a box with another item, it still shows as on; off takes only it out.
  store().updateFavorites([&](std::vector<FavoriteTile>& t) {
    t[0].items.push_back(FavoriteItem::file(FileURL::fromPath("/tmp/report.pdf")));
  });
  settle();
  clickOn(name);
  EXPECT_EQ(tiles(), (std::vector<std::vector<std::string>>{{"/tmp/report.pdf"}}));
  // The other item is listed with its Remove button.
  EXPECT_TRUE(shows("Remove /tmp/report.pdf"));
  clickOn("Remove /tmp/report.pdf");
  EXPECT_TRUE(tiles().empty());
}

bool samePixels(const ui::Bitmap& a, const ui::Bitmap& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      if (a.rawPixel(x, y) != b.rawPixel(x, y)) return false;
  return true;
}

TEST_F(FilesPaneTest, APlaceShowsTheSystemsFolderIconElseItsFinderIcon) {
  start();
  // No place is a favourite, so none has a rendered Finder icon: the
  // workspace's stands in.
  store().updateFavorites([](std::vector<FavoriteTile>& t) { t.clear(); });
  settle();
  auto& files = dynamic_cast<sim::SimDesktopPictures&>(*mac().desktopPictures());
  struct Case {
    const char* name;
    bool isReadable;
  };
  for (const Case& c : {Case{"SystemIconFile", true}, Case{"UnreadableIconFile", false}}) {
    SCOPED_TRACE(c.name);
    for (const PlaceFolder& place : placeFolders()) {
      SCOPED_TRACE(place.iconName);
      const std::string file = std::string(sim::kSystemIconFolder) + place.iconName + ".icns";
      if (c.isReadable)
        files.unreadable.erase(file);
      else
        files.unreadable.insert(file);
      const ui::Bitmap finderIcon =
          iconBitmap(store().finderIcons.icon(FileURL::fromPath(place.path, true)));
      EXPECT_EQ(samePixels(placeIcon(place, store().finderIcons), finderIcon), !c.isReadable);
    }
  }
}

TEST_F(FilesPaneTest, ChosenItemsFollowTheLastTileInThePanelsOrder) {
  start();
  showPane();
  const std::string documents = folder(platform::StandardFolder::documents);
  clickOn(platform::Platform::current().fileSystem().displayName(documents));
  mac().queueOpenPanelAnswer({"/tmp/b.txt", "/tmp/a.txt", "/tmp/b.txt"});
  clickOn("Choose…");
  ASSERT_EQ(tiles().size(), 3u);
  EXPECT_EQ(tiles()[1], std::vector<std::string>{"/tmp/b.txt"});
  EXPECT_EQ(tiles()[2], std::vector<std::string>{"/tmp/a.txt"});
  // A cancelled panel changes nothing.
  clickOn("Choose…");
  EXPECT_EQ(tiles().size(), 3u);
}

TEST_F(FilesPaneTest, TheOpenPanelIsBegunAboveTheSettingsWhichStayOpenMeanwhile) {
  start();
  showPane();
  mac().queueOpenPanelAnswer({"/tmp/a.txt"});
  panel().hosting().update();
  ASSERT_EQ(ui::scrollIntoView({&panel()}, "Choose…"), true);
  const auto choose = panel().findAccessible("Choose…");
  ASSERT_TRUE(choose);
  panel().click(choose->center(), true);
  // The panel is up and nothing is chosen yet; a click in it keeps the settings.
  EXPECT_EQ(mac().alertsShown().back(),
            nlohmann::json({{"openPanel", "Choose folders, documents or apps to add to Favorites."},
                            {"prompt", "Add to Favorites"},
                            {"level", platform::WindowLevel::dock + 3},
                            {"modal", false}}));
  EXPECT_TRUE(tiles().empty());
  mouseDown(mac().systemPanelWindow(platform::SystemPanel::openPanel));
  EXPECT_TRUE(settings().isOpen.get());
  settle();
  EXPECT_EQ(tiles(), (std::vector<std::vector<std::string>>{{"/tmp/a.txt"}}));
}

// A change of the favourites runs in their spring: the rows after a removed
// one keep their identity and slide up to their new places, the "Add a folder
// or file" row too, rather than showing there at once.
TEST_F(FilesPaneTest, TheRowsAfterARemovedFavouriteSlideUp) {
  start();
  showPane();
  store().updateFavorites([](std::vector<FavoriteTile>& t) {
    for (const char* path : {"/tmp/a.pdf", "/tmp/b.pdf"})
      t.push_back({.items = {FavoriteItem::file(FileURL::fromPath(path))}});
  });
  settle();
  ASSERT_EQ(ui::scrollIntoView({&panel()}, "Choose…"), true);
  struct Row {
    const char* label;
    std::optional<base::Rect> before{}, after{};
  };
  // The titles of the rows after the removed one.
  std::vector<Row> rows{{"b.pdf"}, {"Add a folder or file"}};
  for (Row& row : rows) row.before = textFrame(dump(), row.label);
  clickOn("Remove /tmp/a.pdf");  // and 0.01 s
  for (Row& row : rows) row.after = textFrame(dump(), row.label);
  advance(base::Seconds(0.03));
  const std::string presented = panel().hosting().layoutDump(true);
  for (const Row& row : rows) {
    ASSERT_TRUE(row.before && row.after) << row.label;
    ASSERT_LT(row.after->minY(), row.before->minY()) << row.label;
    const auto now = textFrame(presented, row.label);
    ASSERT_TRUE(now) << presented;
    EXPECT_GT(now->minY(), row.after->minY() + 1) << row.label << " is already in its place";
    EXPECT_LT(now->minY(), row.before->minY()) << row.label;
  }
  advance(base::Seconds(1));
  for (const Row& row : rows)
    EXPECT_EQ(textFrame(panel().hosting().layoutDump(true), row.label), row.after);
}

TEST_F(FilesPaneTest, TheTrashSwitchIsStored) {
  start();
  showPane();
  const bool before = controller().look().showsTrash.get();
  clickOn("Show the Trash");
  EXPECT_EQ(controller().look().showsTrash.get(), !before);
  EXPECT_EQ(defaults().boolean("showsTrash"), !before);
}

}  // namespace
}  // namespace strandle
