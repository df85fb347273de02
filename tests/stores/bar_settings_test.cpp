// The typed accessors of the shared user-defaults keys and their fallbacks
// for absent, wrongly typed and undecodable values.

#include "stores/bar_settings.h"

#include <cmath>
#include <functional>
#include <limits>

#include "platform/read_bounds.h"
#include "shell_fixture.h"

namespace strandle {
namespace {

using platform::PlistArray;
using platform::PlistData;
using platform::PlistDict;
using platform::PlistValue;

// Tests put raw values under a key, going past the typed setters, and then ask the static accessor
// for them. That lets a value of the wrong type or shape reach a reader. Where a setter is under
// test, its result is read back through the accessor, the raw defaults, or both.
class BarSettingsTest : public ShellTest {
 protected:
  void SetUp() override { boot(); }
  // Passing nullopt removes the key rather than storing something empty, so a table can list the
  // absent case beside the stored ones.
  void store(const char* key, std::optional<PlistValue> value) {
    if (value)
      defaults().set(key, *value);
    else
      defaults().remove(key);
  }
  // Yields the characters as data, without an ending zero. The type matters to the readers: the
  // same JSON stored as a string is refused, as the saved profile test shows.
  static PlistData json(const std::string& text) { return PlistData(text.begin(), text.end()); }
};

TEST_F(BarSettingsTest, OnlySystemDockMeansTheSystemDockMode) {
  // Only the whole word counts, and only as text: "dock" and the number 1 give false just as an
  // absent key does.
  const std::pair<std::optional<PlistValue>, bool> cases[] = {
      {PlistValue("systemDock"), true}, {PlistValue("morvane"), false}, {PlistValue("dock"), false},
      {PlistValue(1), false},           {std::nullopt, false},
  };
  for (const auto& [value, expected] : cases) {
    store("mode", value);
    EXPECT_EQ(BarSettings::isSystemDockMode(), expected);
  }
  BarSettings::setMode(BarMode::systemDock);
  // The raw word is checked, not just the accessor, so that setter and reader cannot move to
  // another word together and lose the values already stored.
  EXPECT_EQ(defaults().string("mode"), "systemDock");
}

TEST_F(BarSettingsTest, NumbersAndBooleansFallBackWhenAbsentOrOfAnotherType) {
  store("barHeight", PlistValue("tall"));
  EXPECT_FALSE(BarSettings::barHeight());
  // Stored as an integer, while the accessor hands back a real; both number types must be taken.
  store("barHeight", PlistValue(96));
  EXPECT_EQ(BarSettings::barHeight(), 96);

  store("syncedTileSize", PlistValue("small"));
  EXPECT_FALSE(BarSettings::syncedTileSize());
  // A quotient with no exact binary form. Exact equality still holds afterwards, because a float
  // widened to a double and narrowed again is the same float.
  BarSettings::setSyncedTileSize(0.25f / 112);
  EXPECT_EQ(BarSettings::syncedTileSize(), 0.25f / 112);

  store("previewsSingleWindows", std::nullopt);
  EXPECT_TRUE(BarSettings::previewsSingleWindows());
  // The text "no" must not be taken for false. The fallback here is true, so a reader that
  // interpreted text would show up at once.
  store("previewsSingleWindows", PlistValue("no"));
  EXPECT_TRUE(BarSettings::previewsSingleWindows());
  store("previewsSingleWindows", PlistValue(false));
  EXPECT_FALSE(BarSettings::previewsSingleWindows());
}

// A height or a tile size is the number stored, also outside the settings'
// 48 to 120 or the Dock's 0 to 1 and past what a whole number holds; only
// NaN and the infinities read as none, and a tile size past what a float
// holds (read as a float, it would be an infinity).
TEST_F(BarSettingsTest, OnlyNumbersThatAreNoSizeReadAsAbsent) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double largestFloat = std::numeric_limits<float>::max();
  // Expected values are doubles even for the tile size, which is read as a float. So 1e17 is
  // expected as the float nearest to it, 99999998430674944, widened again. Small fractions in the
  // table such as -0.25 and 1.5 are exact in both types and need no such care.
  const struct {
    const char* key;
    PlistValue stored;
    std::optional<double> read;
  } cases[] = {
      {"barHeight", PlistValue(nan), std::nullopt},
      {"barHeight", PlistValue(inf), std::nullopt},
      {"barHeight", PlistValue(-inf), std::nullopt},
      {"barHeight", PlistValue(std::int64_t{1} << 53), 0x1p53},
      {"barHeight", PlistValue((std::int64_t{1} << 53) + 2), 0x1p53 + 2},
      {"barHeight", PlistValue(0x1p53 + 2), 0x1p53 + 2},
      {"barHeight", PlistValue(0x1p60), 0x1p60},
      {"barHeight", PlistValue(std::int64_t{1} << 62), 0x1p62},
      {"barHeight", PlistValue(0x1.fffffffffffffp62), 0x1.fffffffffffffp62},
      {"barHeight", PlistValue(-0x1.fffffffffffffp62), -0x1.fffffffffffffp62},
      // From 2^63 on, as any other number.
      {"barHeight", PlistValue(0x1p63), 0x1p63},
      {"barHeight", PlistValue(-0x1p63), -0x1p63},
      {"barHeight", PlistValue(std::numeric_limits<std::int64_t>::max()), 0x1p63},
      {"barHeight", PlistValue(std::numeric_limits<std::int64_t>::min()), -0x1p63},
      {"barHeight", PlistValue(1e19), 1e19},
      {"barHeight", PlistValue(-1e19), -1e19},
      {"barHeight", PlistValue(1e300), 1e300},
      {"barHeight", PlistValue(std::numeric_limits<double>::max()),
       std::numeric_limits<double>::max()},
      {"syncedTileSize", PlistValue(0x1p60), 0x1p60},
      {"syncedTileSize", PlistValue(0x1p63), 0x1p63},
      {"syncedTileSize", PlistValue(1e17), double{1e17f}},
      {"syncedTileSize", PlistValue(-1e19), double{-1e19f}},
      {"syncedTileSize", PlistValue(largestFloat), largestFloat},
      {"syncedTileSize", PlistValue(-largestFloat), -largestFloat},
      // Up to half a unit past the largest float rounds to it; the halfway
      // point itself rounds to even, an infinity.
      {"syncedTileSize", PlistValue(3.4028235e38), largestFloat},
      {"syncedTileSize", PlistValue(-3.4028235e38), -largestFloat},
      {"syncedTileSize", PlistValue(std::nextafter(0x1.ffffffp127, 0.0)), largestFloat},
      {"syncedTileSize", PlistValue(0x1.ffffffp127), std::nullopt},
      {"syncedTileSize", PlistValue(-0x1.ffffffp127), std::nullopt},
      {"syncedTileSize", PlistValue(0x1p128), std::nullopt},
      {"syncedTileSize", PlistValue(1e300), std::nullopt},
      {"syncedTileSize", PlistValue(inf), std::nullopt},
      {"barHeight", PlistValue(47.9), 47.9},
      {"barHeight", PlistValue(48), 48},
      {"barHeight", PlistValue(120.0), 120},
      {"barHeight", PlistValue(120.5), 120.5},
      {"barHeight", PlistValue(-72), -72},
      {"syncedTileSize", PlistValue(nan), std::nullopt},
      {"syncedTileSize", PlistValue(-0.25), -0.25},
      {"syncedTileSize", PlistValue(1.5), 1.5},
      {"syncedTileSize", PlistValue(0), 0},
      {"syncedTileSize", PlistValue(1), 1},
      {"syncedTileSize", PlistValue(double{dockTileScale(128)}), dockTileScale(128)},
  };
  for (const auto& c : cases) {
    store(c.key, c.stored);
    // The key is made a std::string because comparing two char pointers would compare addresses.
    // Converting the optional float to an optional double keeps nullopt as nullopt, so one
    // comparison serves both keys.
    const std::optional<double> read = std::string(c.key) == "barHeight"
                                           ? BarSettings::barHeight()
                                           : std::optional<double>(BarSettings::syncedTileSize());
    EXPECT_EQ(read, c.read) << c.key << " " << c.stored.real().value_or(-1);
    store(c.key, std::nullopt);
  }
}

TEST_F(BarSettingsTest, SavedProfileReadsOnlyWhenItDecodes) {
  // Three separate reasons to refuse: data whose object lacks "pinning", a complete object stored
  // as text instead of data, and data that is no JSON. A missing member is not filled in with a
  // default.
  const PlistValue undecodable[] = {
      PlistValue(json(R"({"tileSize":0.3,"autoHide":false,"orientation":4,"magnification":true})")),
      PlistValue(
          R"({"tileSize":0.3,"autoHide":false,"orientation":4,"pinning":0,"magnification":true})"),
      PlistValue(json("not json")),
  };
  for (const auto& value : undecodable) {
    store("savedDockProfile", value);
    EXPECT_FALSE(BarSettings::savedDockProfile());
  }
  const DockProfile profile{0.3f, false, 4, 0, true};
  BarSettings::setSavedDockProfile(profile);
  EXPECT_EQ(BarSettings::savedDockProfile(), profile);
  // Confirms the setter writes data, the one type the reader above accepts.
  EXPECT_TRUE(defaults().data("savedDockProfile"));
}

TEST_F(BarSettingsTest, ProfileThatCannotBeEncodedRemovesTheKey) {
  // A good profile is stored first; without it the key would be absent anyway and the last check
  // would prove nothing.
  BarSettings::setSavedDockProfile({0.3f, false, 4, 0, true});
  // JSON has no way to write an infinity, so encoding fails. The old profile must go too, or a
  // later read would return it as if it were the one just set.
  BarSettings::setSavedDockProfile({std::numeric_limits<float>::infinity(), false, 2, 0, false});
  EXPECT_FALSE(defaults().object("savedDockProfile"));
}

TEST_F(BarSettingsTest, FavouritesKeysFallBackAndRoundTrip) {
  // Well-formed JSON of the wrong shape, then a value that is not data at all. This accessor
  // returns a plain map, so an unreadable value and an empty one look the same to its caller.
  store("folderStacks", PlistValue(json(R"(["not", "a", "mapping"])")));
  EXPECT_TRUE(BarSettings::folderStacks().empty());
  store("folderStacks", PlistValue(7));
  EXPECT_TRUE(BarSettings::folderStacks().empty());

  const std::map<std::string, StackItem> stacks = {
      {"/Users/me/Downloads", StackItem{FileURL::fromPath("/Users/me/Downloads", true),
                                        StackArrangement::name, StackLayout::list}}};
  BarSettings::setFolderStacks(stacks);
  EXPECT_EQ(BarSettings::folderStacks(), stacks);

  // Unlike the folder stacks, the shelf comes back as an optional: nullopt for an unreadable list
  // is distinct from a shelf with no tiles.
  store("shelf", PlistValue(json("[1, 2]")));
  EXPECT_FALSE(BarSettings::favoritesShelf());
  const std::vector<FavoriteTile> shelf = {FavoriteTile{"a", {}}};
  BarSettings::setFavoritesShelf(shelf);
  EXPECT_EQ(BarSettings::favoritesShelf(), shelf);

  EXPECT_FALSE(BarSettings::legacyStacks());
  // The entry names no layout and still decodes, so a list stored without that member stays
  // readable.
  store("stacks",
        PlistValue(json(R"([{"url": "file:///Users/me/Documents/", "arrangement": 2}])")));
  ASSERT_TRUE(BarSettings::legacyStacks());
  EXPECT_EQ(BarSettings::legacyStacks()->size(), 1u);
}

// The Mac's JSON reader takes values nested 512 arrays and objects deep and
// no deeper: a stored value with an unknown member one level past that is
// unreadable, and its key falls back.
TEST_F(BarSettingsTest, StoredJSONReadsAsDeepAsTheMacsReaderGoesAndNoDeeper) {
  // `before` and `after` around an unknown member "x" that brings the
  // whole value to `levels` arrays and objects; `around` of them are the
  // value's own.
  struct Case {
    const char* key;
    std::string before;
    std::string after;
    // Subtracted from the wanted depth to find how many arrays to generate. It must match the
    // brackets in `before`: 2 for an object inside a list or mapping, 1 for a bare object.
    std::size_t around;
    // Tells whether the value decoded. The folder stacks have no optional to ask, so there a map
    // that is not empty stands for success.
    std::function<bool()> reads;
  };
  const Case cases[] = {
      {"shelf", R"([{"id":"a","items":[],"x":)", "}]", 2,
       [] { return BarSettings::favoritesShelf().has_value(); }},
      {"stacks", R"([{"url":"file:///Users/me/Documents/","arrangement":2,"x":)", "}]", 2,
       [] { return BarSettings::legacyStacks().has_value(); }},
      {"folderStacks",
       R"({"/Users/me/Downloads":{"url":"file:///Users/me/Downloads/","arrangement":1,)"
       R"("layout":3,"x":)",
       "}}", 2, [] { return !BarSettings::folderStacks().empty(); }},
      {"savedDockProfile",
       R"({"tileSize":0.3,"autoHide":false,"orientation":4,"pinning":0,"magnification":true,)"
       R"("x":)",
       "}", 1, [] { return BarSettings::savedDockProfile().has_value(); }},
  };
  for (const Case& c : cases) {
    for (const std::size_t levels : {platform::kMostNesting, platform::kMostNesting + 1}) {
      // For the shelf at 512 levels this is 510 arrays inside its own list and object; at 513 it
      // is 511. The bare profile object needs 511 and 512.
      const std::size_t arrays = levels - c.around;
      store(c.key, PlistValue(json(c.before + std::string(arrays, '[') + std::string(arrays, ']') +
                                   c.after)));
      // The run at the limit shows that the unknown member itself is ignored, so the failure one
      // level further can only come from the depth.
      EXPECT_EQ(c.reads(), levels == platform::kMostNesting) << c.key << " " << levels;
    }
  }
}

}  // namespace
}  // namespace strandle
