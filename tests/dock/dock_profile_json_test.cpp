// The stored form of the Dock profile: the five keys in order, a round trip
// that gives back the same values, and every malformed form read as no
// profile at all.

#include <gtest/gtest.h>

#include <limits>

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
       {DockProfile{0.5f, true, 1, 3, true}, DockProfile{0.25f / 112, false, 2, 0, false},
        DockProfile{0.7183f, false, 3, -1, true}}) {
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
      R"({"magnification":true,"pinning":1,"orientation":2.0,"autoHide":false,"tileSize":1,"x":0})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, (DockProfile{1.0f, false, 2, 1, true}));
}

TEST(DockProfileJSONTest, MalformedFormsAreNoProfile) {
  const char* cases[] = {
      R"({"tileSize":0.5,"autoHide":true,"orientation":1,"magnification":false})",
      R"({"tileSize":"0.5","autoHide":true,"orientation":1,"pinning":3,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":1,"orientation":1,"pinning":3,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":1.5,"pinning":3,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":1,"pinning":4294967296,"magnification":false})",
      R"({"tileSize":0.5,"autoHide":true,"orientation":1,"pinning":3,"magnification":null})",
      R"([0.5,true,1,3,false])",
      R"({"tileSize":0.5,)",
      "",
  };
  for (const char* json : cases) EXPECT_FALSE(DockProfile::fromJSON(json)) << json;
}

}  // namespace
}  // namespace strandle
