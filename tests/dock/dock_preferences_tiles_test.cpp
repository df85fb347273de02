// Reading and rewriting the system Dock's "persistent-apps": app tiles are
// replaced in place, spacers and other tiles stay, an app's existing tiles
// keep everything the Dock wrote, and a new app gets a plain file tile.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/dock_preferences.h"

namespace strandle {
namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

// Builds Dock tiles as plist values in memory and checks how DockPreferences reads app identifiers
// from them and rebuilds the array for a wanted list of apps. The helpers make stored tiles, and
// describe turns a result back into short strings that the parameterised cases compare. The GUID
// key is what tells a kept tile from a new one: stored tiles carry it, while those made by
// fileTile do not. The remaining tests compare whole plist values, so they also catch a change to
// keys that describe leaves out.
PlistValue appTile(const std::string& id, int guid = 0) {
  return PlistDict{{"GUID", guid},
                   {"tile-type", "file-tile"},
                   {"tile-data", PlistDict{{"bundle-identifier", id}, {"dock-extra", true}}}};
}
// Has no "bundle-identifier" in its data, so bundleIdentifier finds nothing and describe prints
// "-".
PlistValue spacer() {
  return PlistDict{{"tile-type", "spacer-tile"}, {"tile-data", PlistDict{}}};
}

// Describes a tile array compactly: "A", "A#2" (GUID 2), "-" (spacer), "new:D".
std::vector<std::string> describe(const PlistArray& tiles) {
  std::vector<std::string> out;
  for (const PlistValue& tile : tiles) {
    const auto id = DockPreferences::bundleIdentifier(tile);
    if (!id) {
      out.push_back("-");
    } else if (!tile.find("GUID")) {
      // A missing GUID means the tile came from fileTile, not from the current array.
      out.push_back("new:" + *id);
    } else {
      // GUID 0, the default of appTile, prints as the bare identifier; appTile("A", 2) prints as
      // "A#2". Numbers are needed only where two tiles of one app must be told apart.
      const auto guid = tile.find("GUID")->integer().value_or(0);
      out.push_back(guid ? *id + "#" + std::to_string(guid) : *id);
    }
  }
  return out;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct RewriteCase {
  const char* name;
  PlistArray current;
  std::vector<std::string> ids;
  std::vector<std::string> expected;
};

class DockPreferencesRewriteTest : public testing::TestWithParam<RewriteCase> {};

TEST_P(DockPreferencesRewriteTest, BuildsTheNewArray) {
  const RewriteCase& c = GetParam();
  const std::set<std::string> installed = {"A", "B", "C", "D"};
  // Stands in for the lookup of an installed app: an empty result means that no tile can be made,
  // as for "Z" below.
  const auto makeTile = [&](const std::string& id) -> std::optional<PlistValue> {
    if (!installed.count(id)) return std::nullopt;
    return DockPreferences::fileTile(id, id + " App", "file:///Applications/" + id + ".app/");
  };
  EXPECT_EQ(describe(DockPreferences::rewritten(c.current, c.ids, makeTile)), c.expected);
}

// Wanted apps fill the app slots from the front, while other tiles hold their positions. With A,
// spacer, B, C and the wanted list C, A, the first slot takes C, the spacer stays second, A takes
// B's slot and the last slot goes.
INSTANTIATE_TEST_SUITE_P(
    Tiles, DockPreferencesRewriteTest,
    testing::Values(
        RewriteCase{"SpacerKeepsItsPlace",
                    {appTile("A"), spacer(), appTile("B"), appTile("C")},
                    {"C", "A"},
                    {"C", "-", "A"}},
        RewriteCase{"NewAppGoesToTheEnd",
                    {appTile("A"), appTile("B")},
                    {"A", "B", "D"},
                    {"A", "B", "new:D"}},
        RewriteCase{"BothTilesOfATwicePinnedAppGoBack",
                    {appTile("A", 1), appTile("B"), appTile("A", 2)},
                    {"B", "A"},
                    {"B", "A#1", "A#2"}},
        RewriteCase{"AppThatIsNotInstalledGetsNoTile", {appTile("A")}, {"A", "Z"}, {"A"}},
        RewriteCase{
            "EmptyListKeepsOnlyOtherTiles", {spacer(), appTile("A"), spacer()}, {}, {"-", "-"}},
        RewriteCase{"EmptyDockGetsOnlyTheWantedTiles", {}, {"B", "A"}, {"new:B", "new:A"}}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

TEST(DockPreferencesTilesTest, NewTileHasTheFileTileForm) {
  const PlistValue tile =
      DockPreferences::fileTile("com.example.D", "D", "file:///Applications/D.app/");
  const PlistValue expected =
      PlistDict{{"tile-type", "file-tile"},
                {"tile-data",
                 PlistDict{{"bundle-identifier", "com.example.D"},
                           {"file-label", "D"},
                           {"file-type", 41},
                           {"file-data", PlistDict{{"_CFURLString", "file:///Applications/D.app/"},
                                                   {"_CFURLStringType", 15}}}}}};
  EXPECT_EQ(tile, expected);
}

TEST(DockPreferencesTilesTest, ReadsEachAppOnceInOrder) {
  // The second A is a duplicate, and the last two tiles name no app: one has a number as its
  // identifier, the other has text where a dictionary belongs.
  const PlistArray tiles = {appTile("A"),
                            spacer(),
                            appTile("B"),
                            appTile("A"),
                            PlistDict{{"tile-data", PlistDict{{"bundle-identifier", 7}}}},
                            PlistDict{{"tile-data", "B"}}};
  EXPECT_EQ(DockPreferences::identifiers(tiles), (std::vector<std::string>{"A", "B"}));
}

// A tile the bar does not understand is written back as it was, wherever
// the apps around it go: one with an empty identifier names no app.
TEST(DockPreferencesTilesTest, TileWithAnEmptyIdentifierIsWrittenBackAsItWas) {
  const PlistValue blank =
      PlistDict{{"GUID", 9},
                {"tile-type", "file-tile"},
                {"tile-data", PlistDict{{"bundle-identifier", ""}, {"file-label", "Old"}}}};
  const PlistArray tiles = {appTile("A"), blank, appTile("B")};
  EXPECT_FALSE(DockPreferences::bundleIdentifier(blank));
  EXPECT_EQ(DockPreferences::identifiers(tiles), (std::vector<std::string>{"A", "B"}));

  // Makes no tile at all, so every app tile in the results must be one taken over from the input.
  const auto none = [](const std::string&) -> std::optional<PlistValue> { return std::nullopt; };
  EXPECT_EQ(DockPreferences::rewritten(tiles, {"B"}, none), (PlistArray{appTile("B"), blank}));
  EXPECT_EQ(DockPreferences::rewritten(tiles, {"B", "A"}, none),
            (PlistArray{appTile("B"), blank, appTile("A")}));
}

TEST(DockPreferencesTilesTest, MalformedValuesReadAsNoTiles) {
  const PlistValue notArray = PlistDict{{"A", 1}};
  // One element that is not a dictionary makes the whole array read as empty, even though A's tile
  // is well formed.
  const PlistValue mixed = PlistArray{appTile("A"), "B"};
  EXPECT_TRUE(DockPreferences::tiles(nullptr).empty());
  EXPECT_TRUE(DockPreferences::tiles(&notArray).empty());
  EXPECT_TRUE(DockPreferences::tiles(&mixed).empty());
}

}  // namespace
}  // namespace strandle
