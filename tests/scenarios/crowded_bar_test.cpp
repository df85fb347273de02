// A bar crowded with window apps on a 1,512 pt screen: 36 and 40 apps with a
// window each, the Finder and Safari pinned, Calendar in the background, the
// Downloads stack, the Trash and all six tools. Every tile of the row stands
// on the screen, none overlaps another, and the grid tiles and the tool
// buttons stay large enough to hit.

#include <fstream>
#include <regex>
#include <sstream>

#include "base/geometry.h"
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

class CrowdedBarTest : public ScenarioRunTest, public testing::WithParamInterface<int> {};

TEST_P(CrowdedBarTest, EveryItemStandsOnTheScreenAloneAndLargeEnoughToHit) {
  const int apps = GetParam();
  const std::string layouts = path("layouts");
  const Outcome o = run({"--scenario", scenario("crowded_bar_" + std::to_string(apps) + ".json"),
                         "--layouts", layouts, "--dump", path("state.json")});
  ASSERT_EQ(o.status, kExitCompleted) << o.err;
  std::ifstream file(layouts + "/bar-1.txt");
  ASSERT_TRUE(file) << "no bar layout";
  const std::string layout((std::istreambuf_iterator<char>(file)), {});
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

}  // namespace
}  // namespace strandle
