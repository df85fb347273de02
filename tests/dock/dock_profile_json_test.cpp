// The stored form of the Dock profile: the five keys in order, a round trip
// that gives back the same values, and every malformed form read as no
// profile at all.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "dock/dock_profile.h"

namespace strandle {
namespace {

TEST(DockProfileJSONTest, WritesTheFiveKeysInOrder) {
  const DockProfile profile{0.5f, true, 1, 3, false};
  EXPECT_EQ(
      *profile.toJSON(),
      R"({"tileSize":0.5,"autoHide":true,"orientation":1,"pinning":3,"magnification":false})");
}

TEST(DockProfileJSONTest, RoundTripGivesTheSameValues) {
  for (const DockProfile& profile :
       {DockProfile{0.5f, true, 4, 3, true}, DockProfile{0.25f / 112, false, 2, 0, false},
        DockProfile{0.7183f, false, 3, 2, true}, DockProfile{0, false, 2, 1, false},
        DockProfile{1, true, 3, 1, false}}) {
    const auto json = profile.toJSON();
    ASSERT_TRUE(json);
    const auto decoded = DockProfile::fromJSON(*json);
    ASSERT_TRUE(decoded) << *json;
    EXPECT_EQ(*decoded, profile) << *json;
  }
}

TEST(DockProfileJSONTest, TileSizeThatJSONCannotHoldDoesNotEncode) {
  EXPECT_FALSE((DockProfile{std::numeric_limits<float>::quiet_NaN(), false, 2, 0, false}.toJSON()));
  EXPECT_FALSE((DockProfile{std::numeric_limits<float>::infinity(), false, 2, 0, false}.toJSON()));
}

TEST(DockProfileJSONTest, ReadsWholeNumbersAndIgnoresUnknownKeys) {
  const auto decoded = DockProfile::fromJSON(
      R"({"magnification":true,"pinning":1e0,"orientation":2.0,"autoHide":false,"tileSize":1,"x":0})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, (DockProfile{1.0f, false, 2, 1, true}));
}

// The tile size is any number, held as the Float nearest to it.
TEST(DockProfileJSONTest, TileSizeIsAnyNumberHeldAsAFloat) {
  const auto decoded = DockProfile::fromJSON(
      R"({"tileSize":0.30000000000000004,"autoHide":false,"orientation":2,"pinning":0,"magnification":false})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->tileSize, 0.3f);
}

TEST(DockProfileJSONTest, MalformedFormsAreNoProfile) {
  const char* cases[] = {
      R"({"tileSize":0.5,"autoHide":true,"orientation":3,"magnification":false})",
      R"({"tileSize":"0.5","autoHide":true,"orientation":3,"pinning":3,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":1,"orientation":3,"pinning":3,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":3.5,"pinning":3,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":3,"pinning":4294967296,"magnification":false})",
      // An integer field takes only a whole Int32: a fraction a Float would
      // round away, or one past Int32 however it is written, is none.
      R"({"tileSize":0.5,"autoHide":true,"orientation":3.00000001,"pinning":3,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":3,"pinning":2.9999999,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":3,"pinning":2147483648,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":3,"pinning":2.147483648e9,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":18446744073709551615,"pinning":3,"magnification":false})",
      // A tile size past what a Float holds.
      R"({"tileSize":1e39,"autoHide":true,"orientation":3,"pinning":3,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":3,"pinning":3,"magnification":null})",
      R"([0.5,true,3,3,false])",
      R"({"tileSize":0.5,)",
      "",
  };
  for (const char* json : cases) EXPECT_FALSE(DockProfile::fromJSON(json)) << json;
}

// Values the Dock does not take would be pushed to it as they are: such a
// record is not the user's profile.
TEST(DockProfileJSONTest, ValuesTheDockDoesNotTakeAreNoProfile) {
  const struct {
    const char* field;
    const char* value;
  } cases[] = {
      {"orientation", "99"},     {"orientation", "1"}, {"orientation", "0"},
      {"orientation", "-2"},     {"tileSize", "-5"},   {"tileSize", "1.01"},
      {"tileSize", "-0.14"},     {"pinning", "4"},     {"pinning", "-1"},
      {"pinning", "2147483647"},
  };
  for (const auto& c : cases) {
    nlohmann::json j = nlohmann::json::parse(
        R"({"tileSize":0.5,"autoHide":true,"orientation":3,"pinning":1,"magnification":false})");
    ASSERT_TRUE(DockProfile::fromJSON(j.dump()));
    j[c.field] = nlohmann::json::parse(c.value);
    EXPECT_FALSE(DockProfile::fromJSON(j.dump())) << c.field << " " << c.value;
  }
}

// Every tile size the scale gives is a profile, from 1 px (below 0) to the
// largest tiles the Dock has, 128 px (a little above 1); one step beyond
// either end is not.
TEST(DockProfileJSONTest, EveryTileSizeTheScaleGivesReadsBack) {
  for (const float size : {dockTileScale(1), dockTileScale(16), dockTileScale(128)}) {
    const DockProfile profile{size, true, 3, 1, false};
    const auto json = profile.toJSON();
    ASSERT_TRUE(json) << size;
    EXPECT_EQ(DockProfile::fromJSON(*json), profile) << *json;
  }
  EXPECT_NEAR(dockTileScale(128), 1.00223, 0.00001);
  const float beyond[] = {std::nextafter(dockTileScale(1), -1.0f),
                          std::nextafter(dockTileScale(128), 2.0f)};
  for (const float size : beyond) {
    const auto json = DockProfile{size, true, 3, 1, false}.toJSON();
    ASSERT_TRUE(json) << size;
    EXPECT_FALSE(DockProfile::fromJSON(*json)) << *json;
  }
}

}  // namespace
}  // namespace strandle
