// Window-list rectangles and number arrays as the private functions pass them.

#include <gtest/gtest.h>

#include "platform/spaces.h"
#include "platform/window_server.h"

namespace platform {
namespace {

TEST(ValuesTest, RectDictionaryRoundTripsAndRejectsIncompleteForms) {
  // The half point in y shows that fractions survive the trip through the dictionary.
  const base::Rect r(120, 80.5, 900, 640);
  EXPECT_EQ(rectFromDictionary(rectDictionary(r)), r);
  PlistDict missing{{"X", 1.0}, {"Y", 2.0}, {"Width", 3.0}};
  EXPECT_FALSE(rectFromDictionary(PlistValue(missing)));
  // All four keys are present, but the width is the string "3", which is not converted to a
  // number.
  PlistDict wrongType{{"X", 1.0}, {"Y", 2.0}, {"Width", "3"}, {"Height", 4.0}};
  EXPECT_FALSE(rectFromDictionary(PlistValue(wrongType)));
}

TEST(ValuesTest, NumberArraysKeepLargeSpaceIds) {
  // The second id is 4294967302; cut to 32 bits it would come back as 6.
  const std::vector<std::uint64_t> ids{1, 0xFFFFFFFFull + 7};
  EXPECT_EQ(readNumberArray(numberArray(ids)), ids);
  // One element that is no number refuses the whole array.
  EXPECT_FALSE(readNumberArray(PlistValue(PlistArray{PlistValue("1")})));
}

}  // namespace
}  // namespace platform
