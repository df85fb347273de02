// The bar's sections laid out at two bar heights in both looks: the grid
// rows, the small and large icons, the Trash, the dividers and the island,
// read from the layout dump; a crowded bar fitted to what its row shows,
// also while the favourites show where a drop would land.

#include <filesystem>
#include <fstream>

#include "barview_fixture.h"
#include "ui/drag_session.h"

namespace strandle {
namespace {

struct LayoutCase {
  double height;
  bool island;
  double row, smallTile, largeTileWidth, trashTileWidth, divider, radius;
};

class BarLayoutTest : public BarViewTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(BarLayoutTest, SizesFollowTheBarHeight) {
  const LayoutCase c = GetParam();
  boot(c.island ? desk(c.height, "26.0",
                       R"(, "style": "island", "islandInset": 0, "islandRoundness": 0.68,
                          "islandPadding": 14)")
                : desk(c.height, "15.4", R"(, "style": "bar")"));
  const std::string d = dump();
  SCOPED_TRACE(d);
  EXPECT_EQ(frameOf(line(d, "id=\"pinnedApps\"")).height(), 2 * c.row + 2);
  EXPECT_EQ(frameOf(line(d, "label=\"Safari\"")).width(), c.smallTile);  // pinned, first
  EXPECT_NEAR(frameOf(line(d, "label=\"Mail\"")).width(), c.largeTileWidth, 1e-9);
  EXPECT_NEAR(frameOf(line(d, "label=\"Trash\"")).width(), c.trashTileWidth, 1e-9);
  EXPECT_NEAR(frameOf(line(d, "Divider [")).height(), c.divider, 1e-9);

  const base::Rect trash = frameOf(line(d, "label=\"Trash\""));
  const base::Rect tools = frameOf(line(d, "id=\"tools\""));
  EXPECT_NEAR(tools.minX(), trash.maxX() + 6, 1e-9);  // the tools row comes last
  if (c.island) {
    const base::Rect island = frameOf(line(d, "id=\"island\""));
    EXPECT_EQ(island.height(), c.height);
    EXPECT_NEAR(island.midX(), 756, 0.5);  // centred in the panel
    const BarGlass* glass = islandGlass();
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->cornerRadius, c.radius);
    EXPECT_NEAR(tools.maxX(), island.maxX() - 14, 1e-9);  // the padding
  } else {
    EXPECT_EQ(line(d, "id=\"island\""), "");
    EXPECT_NEAR(tools.maxX(), 1512 - 8, 1e-9);  // pushed to the right end
  }
}

INSTANTIATE_TEST_SUITE_P(
    HeightsAndLooks, BarLayoutTest,
    testing::Values(LayoutCase{72, false, 31, 31, 1.28 * 53, 1.28 * 45, 39.6, 0},
                    LayoutCase{72, true, 31, 31, 1.28 * 53, 1.28 * 45, 39.6, 24},
                    LayoutCase{48, false, 19, 19, 1.28 * 36, 1.28 * 30, 26.4, 0},
                    LayoutCase{48, true, 19, 19, 1.28 * 36, 1.28 * 30, 26.4, 16}));

// A full desk: `pinned` apps kept in the Dock that do not run and
// `running` apps with a window each on the one desktop.
std::string crowdedDesk(int pinned, int running, const std::string& look) {
  std::string dock = R"("com.apple.finder")", apps;
  for (int i = 0; i < pinned; ++i) {
    const std::string id = "com.example.Kept" + std::to_string(i);
    dock += ", \"" + id + "\"";
    apps += R"({"bundle": ")" + id + R"(", "running": false},)";
  }
  for (int i = 0; i < running; ++i)
    apps += R"({"bundle": "com.example.Busy)" + std::to_string(i) +
            R"(", "windows": [{"title": "W", "frame": [100, 100, 400, 300], "space": 1}]},)";
  apps.pop_back();
  return R"({"system": {"version": "26.0"},
             "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}],
             "dock": {"persistent-apps": [)" +
         dock + R"(]}, "apps": [)" + apps + R"(],
             "defaults": {"com.tarnell.Morvane": {"barHeight": 72)" +
         look + R"(}}, "pointer": [700, 500]})";
}

struct CrowdCase {
  const char* name;
  std::string look;
  double edge;  // the room the row keeps from the panel's ends
};

class CrowdedBarTest : public BarViewTest, public testing::WithParamInterface<CrowdCase> {};

TEST_P(CrowdedBarTest, TilesShrinkSoThatEverySectionStaysOnTheBar) {
  // At full size this row is about 2,000 pt wide on a 1,512 pt screen.
  boot(crowdedDesk(12, 22, GetParam().look));
  const std::string d = dump();
  SCOPED_TRACE(d);
  const base::Rect pinned = frameOf(line(d, "id=\"pinnedApps\""));
  const base::Rect tools = frameOf(line(d, "id=\"tools\""));
  const base::Rect trash = frameOf(line(d, "label=\"Trash\""));
  const double edge = GetParam().edge;
  EXPECT_GE(pinned.minX(), edge);
  EXPECT_LE(tools.maxX(), 1512 - edge);
  EXPECT_LT(trash.maxX(), tools.minX());
  // Smaller than at 72 pt, but no smaller than it takes: the row fills most of the bar.
  const base::Rect busy = frameOf(line(d, "label=\"Busy0\""));
  EXPECT_LT(busy.width(), 1.28 * 53);
  EXPECT_GT(tools.maxX() - pinned.minX(), 1512 - 2 * edge - 2 * busy.width());
}

INSTANTIATE_TEST_SUITE_P(Looks, CrowdedBarTest,
                         testing::Values(CrowdCase{"bar", R"(, "style": "bar")", 8},
                                         // The row fits the panel; the island, wider
                                         // by its padding, is clipped by the panel.
                                         CrowdCase{"island", R"(, "style": "island",
                                                   "islandInset": 0, "islandPadding": 14)",
                                                   0},
                                         // The row reaches past the island's ends,
                                         // not past the panel's.
                                         CrowdCase{"islandNegativePadding",
                                                   R"(, "style": "island", "islandPadding": -20)",
                                                   0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarViewTest, ACrowdedBarIsFittedToTheFavouritesAsTheyShowADropAndAgainWhenItLeaves) {
  boot(crowdedDesk(12, 22, R"(, "style": "bar")"));
  ui::DragItem files;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    const std::string path = mac().home() + "/Documents/" + name;
    std::filesystem::create_directories(mac().home() + "/Documents");
    std::ofstream(path) << name;
    files.representations.emplace_back("public.file-url", FileURL::fromPath(path).absoluteString);
  }
  const std::string before = dump();
  const base::Rect trash = frameOf(line(before, "label=\"Trash\""));

  // Four files from the Finder held just inside the left edge of Downloads:
  // four empty tiles open before it, a row wider than the bar's fit left room for.
  const base::Rect downloads = bar().panel->findAccessible("Downloads")->screenFrame;
  const base::Point over{downloads.minX() + 1, downloads.midY()};
  mac().setPressedButtons(1);
  const auto drag = ui::DragSession::fromOutside(files, {0, 0, 10, 10});
  mac().movePointer(over);
  drag->moveTo(over, bar().panel.get());
  advance(0.5);
  const std::string during = dump();
  SCOPED_TRACE(during);
  const base::Rect pinned = frameOf(line(during, "id=\"pinnedApps\""));
  const base::Rect tools = frameOf(line(during, "id=\"tools\""));
  const base::Rect shrunk = frameOf(line(during, "label=\"Trash\""));
  EXPECT_GE(pinned.minX(), 8);
  EXPECT_LE(tools.maxX(), 1512 - 8);
  EXPECT_LT(shrunk.maxX(), tools.minX());
  EXPECT_LT(shrunk.width(), trash.width());

  // Off the bar the row shows the favourites again, and the bar its first fit.
  const base::Point away{700, 500};
  mac().movePointer(away);
  drag->moveTo(away, nullptr);
  advance(0.5);
  EXPECT_EQ(frameOf(line(dump(), "label=\"Trash\"")), trash);
  drag->drop(away, nullptr);
  mac().setPressedButtons(0);
}

TEST_F(BarViewTest, ABarWithRoomKeepsItsFullSizeTiles) {
  boot(crowdedDesk(4, 6, R"(, "style": "bar")"));
  const std::string d = dump();
  EXPECT_NEAR(frameOf(line(d, "label=\"Busy0\"")).width(), 1.28 * 53, 1e-9);
}

TEST_F(BarViewTest, GroupsOfOtherDesktopsAreRingsWithTheirDesktopNumber) {
  boot(desk(72));
  const std::string d = dump();
  SCOPED_TRACE(d);
  EXPECT_NE(line(d, "label=\"Desktop 2\""), "");
  EXPECT_EQ(line(d, "label=\"Desktop 1\""), "");
  // One screen: no separator between groups.
  EXPECT_EQ(line(d, "Capsule [").find("width=2"), std::string::npos);
}

TEST_F(BarViewTest, TheWarningStandsBetweenTheWindowAppsAndTheSpacer) {
  boot(desk(72));
  bar().hosting->setRootView(BarView(store(), controller().barServices(), bar().panel->frame(),
                                     "No Dock strip", bar().bouncer));
  const std::string d = dump();
  const base::Rect warning = frameOf(line(d, "id=\"dockWarning\""));
  const base::Rect notes = frameOf(line(d, "label=\"Notes\""));
  const base::Rect spacer = frameOf(line(d, "Spacer ["));
  EXPECT_GE(warning.minX(), notes.maxX());
  EXPECT_LE(warning.maxX(), spacer.minX());
  EXPECT_NE(line(d, "\"No Dock strip\""), "");
}

}  // namespace
}  // namespace strandle
