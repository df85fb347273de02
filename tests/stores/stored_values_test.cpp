// Every value the program keeps in its own defaults is read by its stored
// type: a number is an integer or a real, a Boolean is a Boolean, and text
// stays text ("48" is no height, "NO" no Boolean); anything else gives the
// reader's fallback. Only "tipsShown" is read by the system's integer reader,
// which takes numeric text and Booleans and holds what lies beyond the
// integers to the largest.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "buildfolders/derived_data.h"
#include "panelkit/tip_controller.h"
#include "settings/settings_pane.h"
#include "shell_fixture.h"
#include "stores/bar_look.h"
#include "stores/bar_settings.h"
#include "tools/keep_awake.h"

namespace strandle {
namespace {

using platform::PlistArray;
using platform::PlistData;
using platform::PlistDict;
using platform::PlistValue;

// Each reader's result is turned into text so that one table can hold numbers, flags, colours and
// lists. fmt writes the shortest digits that read back as the same double, so 96.0 becomes "96"
// and 1e20 becomes "1e+20", and two different finite values cannot share a text.
std::string text(double n) {
  return fmt::format("{}", n);
}
// Kept apart from the double form because large integers would lose digits there: the largest one,
// 9223372036854775807, would come out as 9.223372036854776e+18.
std::string text(std::int64_t n) {
  return fmt::format("{}", n);
}
// Without this overload a call with a bool would be ambiguous between the real and the integer
// form.
std::string text(bool on) {
  return on ? "true" : "false";
}
std::string text(const std::optional<RGBA>& color) {
  return color ? fmt::format("[{}]", fmt::join(*color, ", ")) : "none";
}
// Shows the flag and the minutes together, so "off 0" fails if either one was picked up from a
// value that should have been refused.
std::string text(const KeepAwake::Mode& mode) {
  return fmt::format("{} {}", mode.isOn ? "on" : "off", mode.minutes);
}
// Uses the stored words and keeps the order of the list, so a change of order fails a comparison
// as well as a missing tool.
std::string text(const std::vector<BarTool>& tools) {
  std::vector<std::string_view> words;
  for (const BarTool tool : tools) words.push_back(rawValue(tool));
  return fmt::format("{}", fmt::join(words, ", "));
}

// The columns of the table: what may be stored under any key.
constexpr const char* kColumns[] = {"integer",      "real",           "Boolean",
                                    "numeric text", "\"YES\"/\"NO\"", "past the integers",
                                    "wrong type"};

struct Cell {
  // The literal in the table decides the stored type: 1 is an integer, 1.0 a real, true a Boolean
  // and "1" text. Changing 1.0 to 1 would quietly test the first column twice.
  PlistValue stored;
  std::string read;  // the value the program goes by, as text
};

struct Row {
  const char* key;
  // Rows for BarLook, TipController, KeepAwake and DerivedData build a new object on every call,
  // so that each reading starts from the value just stored and not from one an earlier object
  // holds.
  std::function<std::string()> read;
  // Cells follow the order of kColumns, and the position alone names the column in a failure
  // message. An eighth cell would not compile.
  Cell cells[std::size(kColumns)];
};

// The answer when the stored value is no list of words at all. A list of unknown words is
// different: it is read, the words are dropped, and "settings" alone remains.
const std::string kDefaultTools = "clipboard, screenshot, keepAwake, settings";
// A mode record written as text rather than as data.
const std::string kModeAsText = R"({"isOn": true, "minutes": 15})";

// On an older system the style comes out as the bar whatever is stored, so the "style" row below
// would have nothing to tell apart.
class StoredValuesTest : public ShellTest {
 protected:
  // macOS 26, where the style is read at all.
  void SetUp() override { boot(R"({"system": {"version": "26.0"}})"); }
};

TEST_F(StoredValuesTest, EveryKeyIsReadByItsStoredType) {
  // Two arbitrary bytes, used as the wrong type for keys that expect a number or a Boolean.
  const PlistData data{0x01, 0x02};
  // Cells are chosen so that a lenient reader would give a different answer from the fallback.
  // Flags that default to true are offered 0, "0" and "NO"; "xcodeCleansLeftovers", which defaults
  // to false, is offered 1, "1" and "YES". For keys holding words, the sixth column has a word
  // instead of a huge number, such as "Bar" or "SystemDock", which differs from a valid one only
  // in case and must still be refused. The gray dot has a list of five numbers there.
  const Row rows[] = {
      {"barHeight",
       [] { return text(BarSettings::barHeight().value_or(BarSettings::kDefaultBarHeight)); },
       {{96, "96"},
        {88.5, "88.5"},
        {true, "72"},
        {" 48 ", "72"},
        {"NO", "72"},
        {1e20, "1e+20"},
        {data, "72"}}},
      {"syncedTileSize",
       [] {
         // The size passes through a float, which is why 1e20 is expected back as
         // 1.0000000200408773e+20, the nearest float written out as a double.
         const auto size = BarSettings::syncedTileSize();
         return size ? text(double{*size}) : "none";
       },
       {{1, "1"},
        {0.25, "0.25"},
        {false, "none"},
        {"0.5", "none"},
        {"YES", "none"},
        {1e20, "1.0000000200408773e+20"},
        {PlistArray{0.5}, "none"}}},
      {"previewsSingleWindows",
       [] { return text(BarSettings::previewsSingleWindows()); },
       {{0, "true"},
        {0.0, "true"},
        {false, "false"},
        {"0", "true"},
        {"NO", "true"},
        {1e20, "true"},
        {data, "true"}}},
      {"showsTips",
       [] { return text(TipController().isOn.get()); },
       {{0, "true"},
        {0.0, "true"},
        {false, "false"},
        {"0", "true"},
        {"NO", "true"},
        {1e20, "true"},
        {data, "true"}}},
      {"tipsShown",
       [] { return text(TipController().shownCount.get()); },
       {{98, "98"},
        {98.9, "98"},
        {true, "1"},
        {" 98 ", "98"},
        {"YES", "0"},
        {1e20, "9223372036854775807"},
        {data, "0"}}},
      {"showsTrash",
       [] { return text(BarLook().showsTrash.get()); },
       {{0, "true"},
        {0.0, "true"},
        {false, "false"},
        {"0", "true"},
        {"NO", "true"},
        {1e20, "true"},
        {data, "true"}}},
      {"glassBlur",
       [] { return text(BarLook().glassBlur.get()); },
       {{6, "6"},
        {7.5, "7.5"},
        {true, "4.5"},
        {"6", "4.5"},
        {"YES", "4.5"},
        {1e20, "1e+20"},
        {data, "4.5"}}},
      {"islandRoundness",
       [] { return text(BarLook().islandRoundness.get()); },
       {{1, "1"},
        {0.2, "0.2"},
        {true, "0.68"},
        {"0.2", "0.68"},
        {"NO", "0.68"},
        {1e20, "1e+20"},
        {data, "0.68"}}},
      {"islandInset",
       [] { return text(BarLook().islandInset.get()); },
       {{3, "3"},
        {2.5, "2.5"},
        {true, "0"},
        {"3", "0"},
        {"YES", "0"},
        {1e20, "1e+20"},
        {data, "0"}}},
      {"islandPadding",
       [] { return text(BarLook().islandPadding.get()); },
       {{20, "20"},
        {10.5, "10.5"},
        {true, "14"},
        {"20", "14"},
        {"YES", "14"},
        {1e20, "1e+20"},
        {data, "14"}}},
      {"dotColorRGBA",
       [] { return text(BarLook().dotColor.get()); },
       {{PlistArray{1, 0, 0, 1}, "[1, 0, 0, 1]"},
        {PlistArray{1, 0.5, 0, 1}, "[1, 0.5, 0, 1]"},
        {PlistArray{1, 0, 0, true}, "none"},
        {PlistArray{"1", "0.5", "0", "1"}, "none"},
        {PlistArray{"YES", "NO", "NO", "YES"}, "none"},
        {PlistArray{1e20, 0, 0, 1}, "[1e+20, 0, 0, 1]"},
        {"1 0.5 0 1", "none"}}},
      {"dotGrayRGBA",
       [] { return text(BarLook().dotGray.get()); },
       {{PlistArray{0, 0, 0, 1}, "[0, 0, 0, 1]"},
        {PlistArray{0.5, 0.5, 0.5, 1}, "[0.5, 0.5, 0.5, 1]"},
        {PlistArray{false, 0, 0, 1}, "none"},
        {PlistArray{"0.5", "0.5", "0.5", "1"}, "none"},
        {PlistArray{"NO", "NO", "NO", "YES"}, "none"},
        {PlistArray{0.5, 0.5, 0.5, 1, 1}, "none"},
        {PlistDict{}, "none"}}},
      {"keepAwakeBatteryFloor",
       [] { return text(KeepAwake().batteryFloor.get()); },
       {{35, "35"},
        {45.0, "45"},
        {true, "20"},
        {"30", "20"},
        {"YES", "20"},
        {1e20, "20"},
        {data, "20"}}},
      {"keepAwakeIdleMinutes",
       [] { return text(KeepAwake().idle->minutes); },
       {{15, "15"},
        {30.0, "30"},
        {true, "0"},
        {"15", "0"},
        {"YES", "0"},
        {1e20, "0"},
        {data, "0"}}},
      {"keepAwakeLidMinutes",
       [] { return text(KeepAwake().lid->minutes); },
       {{60, "60"},
        {120.0, "120"},
        {true, "0"},
        {"60", "0"},
        {"YES", "0"},
        {1e20, "0"},
        {data, "0"}}},
      {"keepAwakeIdle",
       [] { return text(KeepAwake().idle.get()); },
       {{1, "off 0"},
        {1.0, "off 0"},
        {true, "off 0"},
        {"1", "off 0"},
        {"YES", "off 0"},
        {1e20, "off 0"},
        {kModeAsText, "off 0"}}},
      {"keepAwakeLid",
       [] { return text(KeepAwake().lid.get()); },
       {{1, "off 0"},
        {1.0, "off 0"},
        {true, "off 0"},
        {"1", "off 0"},
        {"YES", "off 0"},
        {1e20, "off 0"},
        {kModeAsText, "off 0"}}},
      {"xcodeCleansLeftovers",
       [] { return text(DerivedData().cleansLeftovers().get()); },
       {{1, "false"},
        {1.0, "false"},
        {true, "true"},
        {"1", "false"},
        {"YES", "false"},
        {1e20, "false"},
        {data, "false"}}},
      {"settingsPane",
       [] { return std::string(info(storedSettingsPane()).rawValue); },
       {{3, "general"},
        {3.0, "general"},
        {true, "general"},
        {"3", "general"},
        {"YES", "general"},
        {"Favorites", "general"},
        {PlistArray{"favorites"}, "general"}}},
      {"style",
       [] { return std::string(rawValue(BarLook().style.get())); },
       {{0, "island"},
        {0.0, "island"},
        {false, "island"},
        {"0", "island"},
        {"NO", "island"},
        {"Bar", "island"},
        {PlistArray{"bar"}, "island"}}},
      {"glass",
       [] { return std::string(rawValue(BarLook().glass.get())); },
       {{1, "clear"},
        {1.0, "clear"},
        {true, "clear"},
        {"1", "clear"},
        {"YES", "clear"},
        {"frosted", "clear"},
        {PlistArray{"regular"}, "clear"}}},
      {"tools",
       [] { return text(BarLook().tools.get()); },
       {{1, kDefaultTools},
        {1.0, kDefaultTools},
        {PlistArray{true}, kDefaultTools},
        {PlistArray{"1"}, "settings"},
        {PlistArray{"YES"}, "settings"},
        {PlistArray{"xcode", "hammer"}, "xcode, settings"},
        {"xcode", kDefaultTools}}},
      {"mode",
       [] { return text(BarSettings::isSystemDockMode()); },
       {{1, "false"},
        {1.0, "false"},
        {true, "false"},
        {"1", "false"},
        {"YES", "false"},
        {"SystemDock", "false"},
        {PlistArray{"systemDock"}, "false"}}},
  };
  for (const Row& row : rows) {
    for (std::size_t column = 0; column < std::size(kColumns); ++column) {
      const Cell& cell = row.cells[column];
      // Replaces the value of the previous column, so no removal is needed between the cells of a
      // row.
      defaults().set(row.key, cell.stored);
      EXPECT_EQ(row.read(), cell.read) << row.key << ", " << kColumns[column];
    }
    // Some rows look at the same object through different keys: the idle mode is read for both
    // "keepAwakeIdleMinutes" and "keepAwakeIdle". A value left behind could show up in another
    // row.
    defaults().remove(row.key);
  }
}

// The sizes the bars are drawn with, each as its reader passes it on: the
// stored number, also far past what the settings window offers and past
// what a whole number holds (the bars hold it where they draw it), with only
// the blur raised to 3. NaN and the infinities give the reader's fallback.
// No read changes what is stored.
TEST_F(StoredValuesTest, SizesArePassedOnAsStored) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The largest double under 2^63, namely 2^63 − 1024; the next one up is 2^63 itself, which no
  // longer fits a signed 64-bit integer.
  constexpr double kBelowLimit = 0x1.fffffffffffffp62;
  constexpr double kLargest = std::numeric_limits<double>::max();
  // Ordinary sizes come first, then values on either side of the points where a detour through an
  // integer or a narrower type would change them, then the ones that are no size.
  const double columns[] = {130,    121.7,      20,     30,          -5,           1e6,    kNaN,
                            0x1p53, 0x1p53 + 2, 0x1p60, kBelowLimit, -kBelowLimit, 0x1p63, -0x1p63,
                            1e19,   -1e19,      1e300,  -1e300,      kLargest,     kInf,   -kInf};
  constexpr std::size_t kColumnCount = std::size(columns);
  // The expected text for a reader that passes everything through. The NaN and infinity cells are
  // placeholders until `row` puts the reader's fallback there.
  std::vector<std::string> asStored;
  for (const double c : columns) asStored.push_back(text(c));
  // Builds one reader's expected cells from the shared list by replacing only the exceptions.
  // `belowThree` is given for the blur alone.
  const auto row = [&](const std::string& nan, const std::string& infinite,
                       std::optional<std::string> belowThree = std::nullopt) {
    std::vector<std::string> cells = asStored;
    for (std::size_t i = 0; i < kColumnCount; ++i) {
      if (std::isnan(columns[i])) cells[i] = nan;
      if (std::isinf(columns[i])) cells[i] = infinite;
      // The finite check matters for minus infinity: it is below 3 too, but must keep the fallback
      // 4.5 set just above. -5 and -1e300 become "3".
      if (belowThree && std::isfinite(columns[i]) && columns[i] < 3) cells[i] = *belowThree;
    }
    return cells;
  };
  struct SizeRow {
    const char* key;
    std::function<std::string()> read;
    std::vector<std::string> cells;
  };
  const SizeRow rows[] = {
      {"barHeight",
       [] {
         // Shows an absent height as "none", where the first table put the default height in its
         // place; here the accessor's own answer is the point.
         const auto height = BarSettings::barHeight();
         return height ? text(*height) : "none";
       },
       row("none", "none")},
      {"glassBlur", [] { return text(BarLook().glassBlur.get()); }, row("4.5", "4.5", "3")},
      {"islandRoundness", [] { return text(BarLook().islandRoundness.get()); },
       row("0.68", "0.68")},
      {"islandInset", [] { return text(BarLook().islandInset.get()); }, row("0", "0")},
      {"islandPadding", [] { return text(BarLook().islandPadding.get()); }, row("14", "14")},
  };
  for (const SizeRow& r : rows) {
    for (std::size_t column = 0; column < kColumnCount; ++column) {
      const double stored = columns[column];
      // Stored as a real in every column, 130 included; integers of extreme size have their own
      // test below.
      defaults().set(r.key, stored);
      EXPECT_EQ(r.read(), r.cells[column]) << r.key << " " << stored;
      // Read again after the accessor ran, to catch a reader that writes its corrected value back.
      // A blur of -5 reads as 3 but must still be stored as -5.
      const auto kept = defaults().number(r.key);
      // Stops the test here if the number is gone, since the next check dereferences it.
      ASSERT_TRUE(kept) << r.key << " " << stored;
      // NaN is unequal to itself, so that column needs the second condition to pass.
      EXPECT_TRUE(*kept == stored || (std::isnan(*kept) && std::isnan(stored)))
          << r.key << " " << stored;
    }
    defaults().remove(r.key);
  }
}

// Integers stored past what a real holds exactly read as the real nearest
// them: from 2^63 − 512 on that is 2^63, a number as any other.
TEST_F(StoredValuesTest, TheLargestIntegersReadAsTheRealsNearestThem) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();
  // Doubles just below 2^63 lie 1024 apart. The largest integer less 511 is 2^63 − 512, exactly
  // halfway, and the tie goes to the even neighbour, 2^63. One less is nearer to 2^63 − 1024. The
  // smallest integer is a power of two and converts exactly.
  for (const auto& [stored, read] : {std::pair{kLargest - 511, 0x1p63},
                                     {kLargest, 0x1p63},
                                     {kSmallest, -0x1p63},
                                     {kLargest - 512, 0x1.fffffffffffffp62}}) {
    // Wrapped as an integer on purpose: stored as a double, the rounding would happen before the
    // reader saw the value.
    defaults().set("barHeight", PlistValue(stored));
    EXPECT_EQ(BarSettings::barHeight(), read) << stored;
    // The same integers go through BarLook as well, so that both ways of reading a size are held
    // to the same rounding.
    defaults().set("islandPadding", PlistValue(stored));
    EXPECT_EQ(BarLook().islandPadding.get(), read) << stored;
  }
}

}  // namespace
}  // namespace strandle
