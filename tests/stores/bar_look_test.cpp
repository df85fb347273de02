// The appearance model: what it reads at start on each system version, the
// tools list's normal form, and setters that always store but tell
// observers only of a change.

#include "stores/bar_look.h"

#include <limits>
#include <map>

#include "shell_fixture.h"

namespace strandle {
namespace {

using platform::PlistArray;
using platform::PlistValue;

class BarLookTest : public ShellTest {
 protected:
  // A Mac of `version` whose defaults hold `stored` (a JSON object).
  void bootWith(const std::string& version, const std::string& stored) {
    TearDown();
    boot(R"({"system": {"version": ")" + version + R"("}, "defaults": {"com.tarnell.Morvane": )" +
         stored + "}}");
  }
};

TEST_F(BarLookTest, StyleDependsOnTheSystemVersion) {
  const struct {
    const char* version;
    const char* stored;
    BarStyle style;
  } cases[] = {
      {"15.4", R"({"style": "island"})", BarStyle::bar},
      {"26.0", R"({"style": "island"})", BarStyle::island},
      {"26.0", R"({})", BarStyle::island},
      {"26.0", R"({"style": "bar"})", BarStyle::bar},
      {"26.0", R"({"style": 3})", BarStyle::island},
  };
  for (const auto& c : cases) {
    bootWith(c.version, c.stored);
    EXPECT_EQ(*BarLook().style, c.style) << c.version << " " << c.stored;
  }
}

// Numbers past the sliders' ends are kept, past what a whole number holds
// too; only NaN and the infinities fall back, and a blur below 3 is raised
// to 3.
TEST_F(BarLookTest, NumbersThatAreNoSizeFallBackAndOthersAreKept) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* key;
    double stored;
    double read;
  } cases[] = {
      {"glassBlur", nan, 4.5},         {"glassBlur", inf, 4.5},
      {"glassBlur", 12.5, 12.5},       {"glassBlur", -inf, 4.5},
      {"glassBlur", 12, 12},           {"glassBlur", 2, 3},
      {"islandRoundness", nan, 0.68},  {"islandRoundness", 1.01, 1.01},
      {"islandRoundness", 1, 1},       {"islandInset", inf, 0},
      {"islandInset", 9, 9},           {"islandInset", 8, 8},
      {"islandPadding", -inf, 14},     {"islandPadding", 3.5, 3.5},
      {"islandPadding", 24, 24},       {"glassBlur", 1e19, 1e19},
      {"glassBlur", -1e19, 3},         {"glassBlur", -1e300, 3},
      {"islandRoundness", 1e19, 1e19}, {"islandRoundness", -1e19, -1e19},
      {"islandInset", 1e300, 1e300},   {"islandInset", -1e19, -1e19},
      {"islandPadding", 1e308, 1e308}, {"islandPadding", -1e19, -1e19},
  };
  for (const auto& c : cases) {
    bootWith("26.0", "{}");
    defaults().set(c.key, c.stored);
    const BarLook look;
    const std::map<std::string, double> read = {{"glassBlur", *look.glassBlur},
                                                {"islandRoundness", *look.islandRoundness},
                                                {"islandInset", *look.islandInset},
                                                {"islandPadding", *look.islandPadding}};
    EXPECT_EQ(read.at(c.key), c.read) << c.key << " " << c.stored;
  }
}

TEST_F(BarLookTest, StoredValuesAndTheirFallbacks) {
  bootWith("26.0", R"({"glass": "frosted", "glassBlur": 1.5, "islandRoundness": 0.2,
                       "islandInset": 3, "dotColorRGBA": [1, 0, 0],
                       "dotGrayRGBA": [0.5, 0.5, 0.5, 1], "showsTrash": "yes"})");
  const BarLook look;
  EXPECT_EQ(*look.glass, GlassKind::clear);
  EXPECT_EQ(*look.glassBlur, 3.0);
  EXPECT_EQ(*look.islandRoundness, 0.2);
  EXPECT_EQ(*look.islandInset, 3);
  EXPECT_EQ(*look.islandPadding, 14);
  EXPECT_FALSE(*look.dotColor);
  EXPECT_EQ(*look.dotGray, (RGBA{0.5, 0.5, 0.5, 1}));
  EXPECT_TRUE(*look.showsTrash);

  bootWith("15.4", R"({})");
  const BarLook plain;
  EXPECT_EQ(*plain.glass, GlassKind::clear);
  EXPECT_EQ(*plain.glassBlur, 4.5);
  EXPECT_EQ(*plain.islandRoundness, 0.68);
}

// A dot colour is read only when it is four numbers that are numbers: NaN
// or an infinity among them makes the list unreadable, as three numbers do,
// and the standard colour stands. Any finite component is kept as stored.
TEST_F(BarLookTest, ADotColourHoldingNaNOrAnInfinityIsNone) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    PlistArray stored;
    std::optional<RGBA> read;
  } cases[] = {
      {{0.0, 0.5, 1.0, nan}, std::nullopt},
      {{nan, 0.5, 1.0, 1.0}, std::nullopt},
      {{0.0, inf, 1.0, 1.0}, std::nullopt},
      {{0.0, 0.5, 1.0, -inf}, std::nullopt},
      {{0.0, 0.5, 1.0, -1e17}, RGBA{0, 0.5, 1, -1e17}},
      {{1e300, -1e300, 1.0, 1e19}, RGBA{1e300, -1e300, 1, 1e19}},
  };
  for (const auto& c : cases) {
    bootWith("26.0", "{}");
    defaults().set("dotColorRGBA", c.stored);
    defaults().set("dotGrayRGBA", c.stored);
    const BarLook look;
    EXPECT_EQ(*look.dotColor, c.read);
    EXPECT_EQ(*look.dotGray, c.read);
    // Nothing is written back at the read.
    EXPECT_TRUE(defaults().array("dotColorRGBA"));
  }
}

TEST_F(BarLookTest, ToolsAreReadInCanonicalOrderWithSettingsAlways) {
  using enum BarTool;
  const struct {
    const char* stored;
    std::vector<BarTool> tools;
  } cases[] = {
      {R"({"tools": ["xcode", "clipboard"]})", {clipboard, xcode, settings}},
      {R"({"tools": ["xcode", "hammer"]})", {xcode, settings}},
      {R"({"tools": []})", {settings}},
      {R"({})", {clipboard, screenshot, keepAwake, settings}},
  };
  for (const auto& c : cases) {
    bootWith("15.4", c.stored);
    EXPECT_EQ(*BarLook().tools, c.tools) << c.stored;
  }
}

TEST_F(BarLookTest, SettingTools) {
  using enum BarTool;
  boot();
  BarLook look;
  look.setTool(settings, false);
  EXPECT_EQ(*look.tools, (std::vector<BarTool>{clipboard, screenshot, keepAwake, settings}));
  look.setTool(widgets, true);
  look.setTool(screenshot, false);
  EXPECT_EQ(*look.tools, (std::vector<BarTool>{widgets, clipboard, keepAwake, settings}));
  EXPECT_EQ(defaults().array("tools"),
            (PlistArray{"widgets", "clipboard", "keepAwake", "settings"}));
}

TEST_F(BarLookTest, SettersAlwaysStoreButTellOnlyOfAChange) {
  boot();
  BarLook look;
  int told = 0;
  const auto subscription = look.showsTrash.observe([&](const bool&) { ++told; });
  defaults().remove("showsTrash");
  look.showsTrash.set(true);
  EXPECT_EQ(told, 0);
  EXPECT_EQ(defaults().boolean("showsTrash"), true);
  look.showsTrash.set(false);
  EXPECT_EQ(told, 1);

  // A setter applies no limit; the lower bound of the blur holds only at start.
  look.glassBlur.set(1.5);
  EXPECT_EQ(defaults().number("glassBlur"), 1.5);

  look.dotColor.set(RGBA{1, 0, 0, 1});
  EXPECT_EQ(defaults().array("dotColorRGBA"), (PlistArray{1.0, 0.0, 0.0, 1.0}));
  look.dotColor.set(std::nullopt);
  EXPECT_FALSE(defaults().object("dotColorRGBA"));
}

}  // namespace
}  // namespace strandle
