// Opening, switching and closing a stack; its order and layout stored with
// the favourites; reloads that keep the scroll position; the favourites'
// menus; the panel's height from the listing's counts.

#include "files/stack_contents.h"
#include "panelkit/floating_panel.h"
#include "platform/stored_json.h"
#include "sim/services.h"
#include "stacks/stack_menus.h"
#include "stacks/stack_view.h"
#include "stacks_fixture.h"
#include "ui/renderer.h"

#include <cstdlib>
#include <fstream>

namespace strandle {
namespace {

// Drives the stack controller on a simulated Mac and checks what it leaves behind in its model,
// its panel, the favourites store and the simulator's record of opened and revealed items. Most
// tests make files, open the Downloads stack through the fixture, act on the controller or a menu,
// then read the state back. The model's scrollID ties them together: it counts up when a listing
// should start afresh and stays put when the scroll position is kept. Height and file size texts
// are checked at the end without a controller.
class StackControllerTest : public StacksTest {
 protected:
  // Walks the tiles in order and copies out the items that hold a stack, skipping the others. The
  // results are copies, so a test must call this again after a change to see it.
  std::vector<StackItem> storedStacks() {
    std::vector<StackItem> out;
    for (const auto& tile : store().favorites.get())
      for (const auto& item : tile.items)
        if (const StackItem* s = item.stack()) out.push_back(*s);
    return out;
  }
};

TEST_F(StackControllerTest, ToggleOpensSwitchesAndCloses) {
  makeFile("b.txt");
  makeFile("a.txt");
  open();
  // Asserted rather than expected, because the lines below read the panel and the listing of an
  // open stack.
  ASSERT_TRUE(stacks().model.stack.get());
  EXPECT_TRUE(stacks().panel()->isVisible());
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(stacks().model.scrollID.get(), 1);
  const base::Rect panel = stacks().panel()->frame();
  EXPECT_NEAR(panel.midX(), 630, 1);  // centred over the tile
  EXPECT_GE(panel.minY(), 68);        // 8 points above it

  // Another folder switches without closing.
  fs::create_directories(mac().home() + "/Documents/x");
  // The item names just a folder, so its order and layout are the defaults. Toggling a different
  // folder replaces the listing and moves scrollID from 1 to 2; the same call repeated below finds
  // its own folder open and closes it.
  stacks().toggle({FileURL::fromPath(mac().home() + "/Documents", true)}, {300, 0, 60, 60});
  EXPECT_EQ(listed(), (std::vector<std::string>{"x"}));
  EXPECT_EQ(stacks().model.scrollID.get(), 2);

  stacks().toggle({FileURL::fromPath(mac().home() + "/Documents", true)}, {300, 0, 60, 60});
  EXPECT_FALSE(stacks().model.stack.get());
  EXPECT_FALSE(stacks().panel()->isVisible());
  stacks().close();  // harmless while closed
}

TEST_F(StackControllerTest, ClicksInQuickLookAndWhileAModalWindowRunsLeaveTheStackOpen) {
  makeFile("a.txt");
  open();
  // Sends a left press for the given window number through the simulator's event source. The cast
  // to a reference throws if the platform in use is not the simulated one.
  const auto mouseDown = [this](int window) {
    platform::Event e;
    e.type = platform::EventType::leftMouseDown;
    e.windowNumber = window;
    dynamic_cast<sim::SimEvents&>(mac().events()).dispatch(e, true);
  };
  mouseDown(mac().systemPanelWindow(platform::SystemPanel::quickLook));
  EXPECT_TRUE(stacks().model.stack.get());
  // Any modal window of the program, not only the file menu's own alerts.
  mac().whileNextAlertRuns([&] { mouseDown(12345); });
  // The callback registered just above runs while runModal is under way, so its press arrives in
  // the middle of the modal loop.
  platform::Alert modal;
  modal.messageText = "Modal";
  platform::Platform::current().alerts().runModal(modal);
  EXPECT_TRUE(stacks().model.stack.get());
  // The same window number as in the modal case, so the modal loop is the one thing that differs
  // between staying open and closing.
  mouseDown(12345);  // another of the program's windows, no modal loop
  EXPECT_FALSE(stacks().model.stack.get());
}

TEST_F(StackControllerTest, ReloadKeepsTheScrollAndShowsNewFiles) {
  makeFile("a.txt");
  open();
  makeFile("b.txt");
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt"}));  // not watched
  stacks().reload();
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt", "b.txt"}));
  // Still the value from opening: reloading swaps the files but does not count as a new listing.
  EXPECT_EQ(stacks().model.scrollID.get(), 1);
}

TEST_F(StackControllerTest, OrderAndLayoutAreStoredForEveryTileOfTheFolder) {
  // The same folder pinned twice.
  store().updateFavorites([](std::vector<FavoriteTile>& tiles) {
    FavoriteTile copy = tiles.front();
    // The copy needs its own id to be a separate tile, while its item still points to the same
    // folder.
    copy.id = "second";
    tiles.push_back(copy);
  });
  makeFile("a.txt");
  open();
  stacks().setArrangement(StackArrangement::dateModified);
  // Opening gave 1, the new order gives 2 and the new layout below gives 3, so each real change
  // sends the listing back to its start once.
  EXPECT_EQ(stacks().model.scrollID.get(), 2);
  EXPECT_EQ(stacks().model.sections.get().front().title, "Today");
  stacks().setLayout(StackLayout::list);
  EXPECT_EQ(stacks().model.scrollID.get(), 3);
  for (const StackItem& s : storedStacks()) {
    EXPECT_EQ(s.arrangement, StackArrangement::dateModified);
    EXPECT_EQ(s.layout, StackLayout::list);
  }
  // The stored favourites say so too.
  const auto shelf = platform::decodeStoredJSON<std::vector<FavoriteTile>>(
      platform::UserDefaults::standard(), "shelf");
  // The decoded value may be absent, and the size is read through it on the next line.
  ASSERT_TRUE(shelf);
  EXPECT_EQ(shelf->size(), 2u);
  // Choosing what is set changes nothing.
  stacks().setLayout(StackLayout::list);
  // With both settings already in force, scrollID must stay at 3; a rise here would make the user
  // lose their place for nothing.
  stacks().setArrangement(StackArrangement::dateModified);
  EXPECT_EQ(stacks().model.scrollID.get(), 3);
}

TEST_F(StackControllerTest, OpenClosesTheStackAndOpensTheFolder) {
  open();
  // This is the controller's own open(), which hands the folder on and closes the stack, not the
  // fixture's open() that shows it.
  stacks().open();
  EXPECT_FALSE(stacks().model.stack.get());
  EXPECT_EQ(mac().dump()["opened"].back(), FileURL::fromPath(downloads(), true).absoluteString);
}

TEST_F(StackControllerTest, FolderMenuSortsLaysOutOpensAndRemoves) {
  // A copy taken before the menu acts, so the checks below read the store again instead of this
  // item.
  const StackItem item = storedStacks().front();
  const platform::Menu menu = folderFavoriteMenu(item, store());
  EXPECT_EQ(menu.titles(),
            (std::vector<std::string>{"Sort By", "View Content As", "-",
                                      "Open \u201CDownloads\u201D", "-", "Remove from Favorites"}));
  const platform::Menu sort = sortMenu(StackArrangement::dateCreated, [](StackArrangement) {});
  EXPECT_EQ(sort.titles(), (std::vector<std::string>{"Name", "Date Added", "Date Modified",
                                                     "Date Created", "Kind"}));
  // Index 3 is Date Created, the order passed in, and no other entry may carry the mark.
  for (std::size_t i = 0; i < sort.items.size(); ++i)
    EXPECT_EQ(sort.items[i].state == platform::MenuItem::State::on, i == 3);

  choose(menu, "Sort By > Kind");
  // The menu was built while the old order was stored. The kind order must survive this choice, so
  // the layout has to be changed in the stored item rather than by writing back the earlier copy.
  choose(menu, "View Content As > List");
  EXPECT_EQ(storedStacks().front().arrangement, StackArrangement::kind);
  EXPECT_EQ(storedStacks().front().layout, StackLayout::list);
  choose(menu, "Remove from Favorites");
  EXPECT_TRUE(storedStacks().empty());
  EXPECT_TRUE(store().favorites.get().empty());  // the tile went with its only item
}

TEST_F(StackControllerTest, FileFavoriteMenuOpensRevealsAndRemoves) {
  const std::string report = makeFile("report.pdf");
  const platform::Menu menu = fileFavoriteMenu(FileURL::fromPath(report), report, store());
  EXPECT_EQ(menu.titles(),
            (std::vector<std::string>{"Open", "Show in Finder", "-", "Remove from Favorites"}));
  choose(menu, "Show in Finder");
  // A reveal is recorded as a list of paths, hence the one-element list.
  EXPECT_EQ(mac().dump()["revealed"].back(), nlohmann::json({report}));
}

TEST(StackViewHeightTest, GrowsWithTheListingUpToFourGridRows) {
  // Builds a section with made-up paths that need not exist, since the height depends on the
  // counts and titles. A missing title and an empty one are different inputs.
  const auto section = [](std::optional<std::string> title, int files) {
    StackSection s{std::move(title), {}};
    for (int i = 0; i < files; ++i)
      s.files.push_back({FileURL::fromPath("/f/" + std::to_string(i)), std::to_string(i), "",
                         std::nullopt, std::nullopt});
    return s;
  };
  struct Case {
    std::vector<StackSection> sections;
    bool isList;
    double scroll;
  };
  // The numbers fit 104 points for a grid row of five, 28 for a list row, 30 for a section title
  // and 14 once. Sections of 5 and 6 files take 1 + 2 rows: 3 * 104 + 2 * 30 + 14 = 386. With 5
  // and 11 files the sum is 490, which is cut to 430, or 4 * 104 + 14. An empty title still takes
  // its 30 points: 104 + 30 + 14 = 148. An empty listing has its own height of 74.
  const Case cases[] = {
      {{}, false, 74},
      {{section(std::nullopt, 5)}, false, 118},
      {{section(std::nullopt, 6)}, false, 222},
      {{section("Today", 3)}, true, 128},
      {{section("Today", 5), section("May", 6)}, false, 386},
      {{section("Today", 5), section("May", 11)}, false, 430},
      {{section(std::nullopt, 500)}, true, 430},
      {{section("", 1)}, false, 148},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StackView::scrollHeight(c.sections, c.isList), c.scroll) << c.sections.size();
}

TEST(FileSizeTextTest, FinderStyle) {
  EXPECT_EQ(fileSizeText(0), "Zero KB");
  EXPECT_EQ(fileSizeText(1), "1 byte");
  EXPECT_EQ(fileSizeText(999), "999 bytes");
  // Units are decimal: 1.5 KB rounds to a whole 2, while megabytes keep one decimal, so 2.34
  // becomes 2.3.
  EXPECT_EQ(fileSizeText(1500), "2 KB");
  EXPECT_EQ(fileSizeText(2'340'000), "2.3 MB");
}

// The panel takes the listing's size: 504 points wide, the header, the
// divider and the scrolling area tall. With STRANDLE_STACK_PICTURES set to a
// folder, the open panel's pictures are written there to look at.
TEST_F(StackControllerTest, ThePanelFitsTheListingInGridAndList) {
  // Six files and the folder below make seven entries: two grid rows of up to five, or seven list
  // rows.
  for (int i = 1; i <= 6; ++i) makeFile("Item " + std::to_string(i * 5) + ".txt");
  fs::create_directories(downloads() + "/\u00C4lter Ordner");
  open();
  advance(0.1);
  const base::Rect grid = stacks().panel()->frame();
  EXPECT_EQ(grid.width(), 504);
  const double header = 54;
  EXPECT_NEAR(grid.height(), header + 222, 2);  // two grid rows
  // Drawn now because the layout changes next; the picture is written out further down.
  const ui::Bitmap gridPicture = ui::renderWindow(*stacks().panel());

  stacks().setLayout(StackLayout::list);
  advance(0.1);
  const base::Rect list = stacks().panel()->frame();
  EXPECT_NEAR(list.height(), header + 7 * 28 + 14, 2);
  // Without the variable nothing is written. The folder must already exist, as opening a file
  // stream does not create it.
  if (const char* folder = std::getenv("STRANDLE_STACK_PICTURES")) {
    const auto write = [folder](const ui::Bitmap& b, const char* name) {
      const auto png = b.encodePNG();
      std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()),
                 static_cast<std::streamsize>(png->size()));
    };
    write(gridPicture, "stack-grid.png");
    write(ui::renderWindow(*stacks().panel()), "stack-list.png");
  }
}

// The folder button's icon is the folder's Finder icon: it changes when the
// cache publishes a newly rendered one, while the stack stays open.
TEST_F(StackControllerTest, TheHeaderShowsTheFoldersFinderIconAsItIsPublished) {
  open();
  advance(0.1);
  // Red anywhere in the folder button's corner of the header.
  const auto showsRed = [this] {
    // Drawn at scale 1, so that pixel positions can be used as points in the panel.
    const ui::Bitmap picture = ui::renderWindow(*stacks().panel(), 1);
    for (int y = 14; y < 44; ++y)
      for (int x = 14; x < 60; ++x) {
        const ui::Color c = picture.pixel(x, y);
        if (c.r > 0.9 && c.g < 0.1 && c.b < 0.1 && c.a > 0.9) return true;
      }
    return false;
  };
  // Rules out red that was there from the start, so the later match must come from the new icon.
  EXPECT_FALSE(showsRed());
  // Takes a copy of the published images, adds one under the folder's path and sets the whole map
  // again, which is what notifies the open panel.
  auto rendered = store().finderIcons.images.get();
  rendered[downloads()] = platform::Image::filled(128, 128, 0xFFFF0000);
  store().finderIcons.images.set(rendered);
  advance(0.1);
  EXPECT_TRUE(showsRed());
}

}  // namespace
}  // namespace strandle
