// A bar crowded with window apps on a 1,512 pt screen: 36 and 40 apps with a
// window each, the Finder and Safari pinned, Calendar in the background, the
// Downloads stack, the Trash and all six tools. Every tile of the row stands
// on the screen, none overlaps another, and the grid tiles and the tool
// buttons stay large enough to hit. A bar crowded with favourites keeps its
// Trash on the screen too, where a right click reaches it.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/geometry.h"
#include "platform/plist.h"
#include "scenario_fixture.h"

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
  for (const char* small : {"Finder", "Safari", "Calendar", "Widgets", "Clipboard",
                                   "Screenshot", "Keep Awake", "Strandle Settings"}) {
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

}  // namespace
}  // namespace strandle
