// A bar crowded with window apps on a 1,512 pt screen: 36 and 40 apps with a
// window each, the Finder and Safari pinned, Calendar in the background, the
// Downloads stack, the Trash and all six tools. Every tile of the row stands
// on the screen, none overlaps another, and the grid tiles and the tool
// buttons stay large enough to hit. A bar crowded with favourites keeps its
// Trash on the screen too, where a right click reaches it, and so it does
// while a favourite dragged over the row opens a gap, and after the drop: a
// favourite dropped on the Trash leaves the favourites, whatever their count.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "barview/bar_sizes.h"
#include "base/geometry.h"
#include "platform/plist.h"
#include "scenario_fixture.h"
#include "ui/outside_app_file_limit.h"

namespace strandle {
namespace {

struct Item {
  std::string line;
  base::Rect frame;
};

// The bar's items in its layout dump: every view that carries a label.
std::vector<Item> barItems(const std::string& layout) {
  static const std::regex kItem(
      R"(^\s*\S+ \[([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\].* label=")");
  std::vector<Item> items;
  std::istringstream in(layout);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kItem))
      items.push_back({line, {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])}});
  }
  return items;
}

// The first item whose label starts with `label` and goes on with `end`.
const Item* find(const std::vector<Item>& items, const std::string& label,
                 const std::string& end = "\"") {
  for (const Item& item : items)
    if (item.line.find("label=\"" + label + end) != std::string::npos) return &item;
  return nullptr;
}

class BarRunTest : public ScenarioRunTest {
 protected:
  // Runs the desk `name` (with `more` arguments) to its end; the layout dump
  // of its first bar, empty when it wrote none. The state goes to state.json.
  std::string runForBarLayout(const std::string& name, const std::vector<std::string>& more = {}) {
    const std::string layouts = path("layouts");
    std::vector<std::string> arguments = {"--scenario", scenario(name), "--layouts", layouts};
    arguments.insert(arguments.end(), {"--dump", path("state.json")});
    arguments.insert(arguments.end(), more.begin(), more.end());
    const Outcome o = run(arguments);
    EXPECT_EQ(o.status, kExitCompleted) << o.err;
    std::ifstream file(layouts + "/bar-1.txt");
    return std::string((std::istreambuf_iterator<char>(file)), {});
  }
};

class CrowdedBarTest : public BarRunTest, public testing::WithParamInterface<int> {};

TEST_P(CrowdedBarTest, EveryItemStandsOnTheScreenAloneAndLargeEnoughToHit) {
  const int apps = GetParam();
  const std::string layout = runForBarLayout("crowded_bar_" + std::to_string(apps) + ".json");
  ASSERT_FALSE(layout.empty()) << "no bar layout";
  SCOPED_TRACE(layout);
  const std::vector<Item> items = barItems(layout);

  // The window apps, the two pinned, Calendar, Downloads, the Trash, six tools.
  EXPECT_GE(items.size(), static_cast<std::size_t>(apps) + 11);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const base::Rect f = items[i].frame;
    EXPECT_GE(f.minX(), 8) << items[i].line;
    EXPECT_LE(f.maxX(), 1512 - 8) << items[i].line;
    EXPECT_GE(f.minY(), 0) << items[i].line;
    EXPECT_LE(f.maxY(), 72) << items[i].line;
    for (std::size_t k = i + 1; k < items.size(); ++k)
      EXPECT_FALSE(f.intersects(items[k].frame)) << items[i].line << "\n" << items[k].line;
  }
  for (const char* small : {"Finder", "Safari", "Calendar", "Widgets", "Clipboard", "Screenshot",
                            "Keep Awake", "Strandle Settings"}) {
    const Item* item = find(items, small, "");
    ASSERT_NE(item, nullptr) << small;
    EXPECT_GE(item->frame.width(), 12) << item->line;
    EXPECT_GE(item->frame.height(), 12) << item->line;
  }
  // The window apps shrank, all alike.
  const Item* first = find(items, "App 0");
  const Item* last = find(items, "App " + std::to_string(apps - 1));
  ASSERT_TRUE(first && last);
  EXPECT_LT(first->frame.width(), 1.28 * 53);
  EXPECT_EQ(first->frame.width(), last->frame.width());
}

INSTANTIATE_TEST_SUITE_P(WindowApps, CrowdedBarTest, testing::Values(36, 40),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_F(BarRunTest, TheTrashOfABarCrowdedWithFavouritesStandsOnTheScreenAndTakesItsRightClick) {
  // 240 favourite files, one a tile, on a 72 pt bar.
  const std::string home = path("home");
  std::filesystem::create_directories(home + "/Documents");
  std::filesystem::create_directories(home + "/Library/Preferences");
  std::string shelf = "[";
  for (int i = 0; i < 240; ++i) {
    const std::string file = home + "/Documents/f" + std::to_string(i) + ".txt";
    std::ofstream(file) << "f";
    shelf += (i ? ",{" : "{") + std::string(R"("id":"T)") + std::to_string(i) +
             R"(","items":[{"file":{"_0":"file://)" + file + R"("}}]})";
  }
  shelf += "]";
  platform::PlistDict defaults;
  defaults["barHeight"] = platform::PlistValue(72.0);
  defaults["shelf"] = platform::PlistData(shelf.begin(), shelf.end());
  ASSERT_TRUE(platform::writePlistFile(home + "/Library/Preferences/com.tarnell.Morvane.plist",
                                       platform::PlistValue(std::move(defaults))));

  const std::string layout = runForBarLayout("crowded_favorites.json", {"--home", home});
  ASSERT_FALSE(layout.empty()) << "no bar layout";
  SCOPED_TRACE(layout);
  const std::vector<Item> items = barItems(layout);
  ASSERT_NE(find(items, "f239.txt"), nullptr);
  ASSERT_NE(find(items, "Trash"), nullptr);
  for (const Item& item : items) {
    EXPECT_GE(item.frame.minX(), 8) << item.line;
    EXPECT_LE(item.frame.maxX(), 1512 - 8) << item.line;
  }
  EXPECT_LT(find(items, "f239.txt")->frame.maxX(), find(items, "Trash")->frame.minX());

  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  ASSERT_EQ(dump["menusShown"].size(), 1u) << dump["menusShown"];
  const auto& menu = dump["menusShown"][0];
  EXPECT_NE(std::find(menu.begin(), menu.end(), "Empty Trash"), menu.end()) << menu;
}

// A home whose stored favourites are folders: a first tile of the folders
// `first` when there are any, then `boxes` tiles of four named f0, f1, ...
std::string homeWithFavouriteFolders(const std::string& home, const std::vector<std::string>& first,
                                     int boxes) {
  std::filesystem::create_directories(home + "/Library/Preferences");
  const auto tile = [&](const std::string& id, const std::vector<std::string>& names) {
    std::string items;
    for (const std::string& name : names) {
      const std::string folder = home + "/Folders/" + name;
      std::filesystem::create_directories(folder);
      items += (items.empty() ? "" : ",") + std::string(R"({"folder":{"_0":{"url":"file://)") +
               folder + R"(/","arrangement":1,"layout":2}}})";
    }
    return R"({"id":")" + id + R"(","items":[)" + items + "]}";
  };
  std::vector<std::string> tiles;
  if (!first.empty()) tiles.push_back(tile("A", first));
  for (int t = 0; t < boxes; ++t) {
    std::vector<std::string> names;
    for (int n = 0; n < 4; ++n) names.push_back("f" + std::to_string(4 * t + n));
    tiles.push_back(tile("T" + std::to_string(t), names));
  }
  std::string shelf = "[";
  for (const std::string& t : tiles) shelf += (shelf.size() > 1 ? "," : "") + t;
  shelf += "]";
  platform::PlistDict defaults;
  defaults["shelf"] = platform::PlistData(shelf.begin(), shelf.end());
  EXPECT_TRUE(platform::writePlistFile(home + "/Library/Preferences/com.tarnell.Morvane.plist",
                                       platform::PlistValue(std::move(defaults))));
  return home;
}

// The names of the favourites the dump lists, tile by tile.
std::vector<std::string> favouriteNames(const nlohmann::json& dump) {
  std::vector<std::string> names;
  for (const auto& tile : dump["bars"][0]["sections"]["favorites"])
    for (const auto& path : tile)
      names.push_back(std::filesystem::path(path.get<std::string>()).filename());
  return names;
}

// Every item of the bar stands on its screen, the Trash among them and wide
// enough to take a drop.
void expectTheWholeBarOnItsScreen(const std::vector<Item>& items) {
  for (const Item& item : items) {
    EXPECT_GE(item.frame.minX(), 8) << item.line;
    EXPECT_LE(item.frame.maxX(), 1512 - 8) << item.line;
  }
  const Item* trash = find(items, "Trash");
  ASSERT_NE(trash, nullptr);
  EXPECT_GE(trash->frame.width(), kSmallestHitSide) << trash->line;
}

TEST_F(BarRunTest, AFavouriteDraggedOntoTheTrashOfABarOf210FavouritesLeavesItAndTheBarFits) {
  // 210 favourite folders: a0 and a1, then 52 tiles of four. a0 rests over
  // the row, which opens a gap for it, and is dropped on the Trash.
  const std::vector<std::string> first = {"a0", "a1"};
  const std::string during = homeWithFavouriteFolders(path("during"), first, 52);
  const std::string resting =
      runForBarLayout("crowded_favorites_trash.json", {"--home", during, "--run", "1.3"});
  {
    SCOPED_TRACE(resting);
    const std::vector<Item> items = barItems(resting);
    EXPECT_EQ(find(items, "a0"), nullptr) << "no gap for the dragged favourite";
    expectTheWholeBarOnItsScreen(items);
  }

  const std::string home = homeWithFavouriteFolders(path("home"), first, 52);
  const std::string layout = runForBarLayout("crowded_favorites_trash.json", {"--home", home});
  SCOPED_TRACE(layout);
  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  ASSERT_EQ(dump["drags"].size(), 1u);
  EXPECT_EQ(dump["drags"][0]["operation"], "move");
  const std::vector<std::string> names = favouriteNames(dump);
  EXPECT_EQ(names.size(), 209u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "a0"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "a1"), 1);
  expectTheWholeBarOnItsScreen(barItems(layout));
}

TEST_F(BarRunTest, SixtyFavouritesDraggedOneByOneOntoTheTrashOfABarOf260AllLeaveIt) {
  // 260 favourite folders in tiles of four; f0 to f59 go to the Trash. Each
  // folder is watched with a descriptor of its own, so the program holds
  // every one it may have. The sanitizers check an object's dynamic type
  // through a pipe the first time they meet the type: the desk's first five
  // drags (a tile of four emptied, one of the next taken), run first past
  // the app's limit, let them meet its types before the run that leaves none.
  {
    const ui::OutsideAppFileLimit room;
    const std::string rehearsal = homeWithFavouriteFolders(path("rehearsal"), {}, 65);
    runForBarLayout("crowded_favorites_trash_60.json", {"--home", rehearsal, "--run", "3.2"});
  }

  const std::string home = homeWithFavouriteFolders(path("home"), {}, 65);
  const std::string layout = runForBarLayout("crowded_favorites_trash_60.json", {"--home", home});
  SCOPED_TRACE(layout);
  const auto dump = readJSON(path("state.json"));
  EXPECT_TRUE(dump["timelineErrors"].empty()) << dump["timelineErrors"];
  ASSERT_EQ(dump["drags"].size(), 60u);
  for (const auto& drag : dump["drags"]) EXPECT_EQ(drag["operation"], "move") << drag;
  const std::vector<std::string> names = favouriteNames(dump);
  EXPECT_EQ(names.size(), 200u);
  for (int n = 0; n < 60; ++n) {
    const std::string name = "f" + std::to_string(n);
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
  }
  expectTheWholeBarOnItsScreen(barItems(layout));
}

}  // namespace
}  // namespace strandle
