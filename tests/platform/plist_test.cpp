// Damaged property lists read as values or as absent, never as a crash, and
// what is read can be written back and read again. The files are inputs the
// fuzzing of the reader found.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/plist.h"

namespace platform {
namespace {

std::optional<PlistValue> readDamaged(const std::string& name) {
  return readPlistFile(std::string(STRANDLE_SOURCE_DIR) + "/tests/fuzz/corpus/plist/" + name);
}

TEST(PlistTest, DamagedListsReadAndAreWrittenBackReadably) {
  // A string or a key with a zero byte inside stopped the program in the
  // library's getters; a key that is not UTF-8 was written back as a list
  // that could not be read; a date past 32-bit seconds was cast unchecked.
  for (const char* name : {"string_with_zero_byte.plist", "key_with_zero_byte.plist",
                           "key_not_utf8.plist", "date_out_of_range.plist"}) {
    const auto value = readDamaged(name);
    ASSERT_TRUE(value) << name;
    for (const auto format : {PlistFormat::binary, PlistFormat::xml})
      EXPECT_TRUE(decodePlist(encodePlist(*value, format))) << name;
  }
  const auto key = readDamaged("key_not_utf8.plist");
  EXPECT_TRUE(key->find("\xEF\xBF\xBDutohide"));
  EXPECT_EQ(decodePlist(encodePlist(*key)), key);
}

TEST(PlistTest, ADateBeyondWhatTheFormatHoldsIsWrittenAsTheNearestOne) {
  ASSERT_TRUE(readDamaged("date_out_of_range.plist"));
  const struct {
    double date;
    double written;
  } cases[] = {
      {-3e9, -2147483648.0},
      {3e9, 2147483647.0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {787400000.5, 787400000.5},
  };
  for (const auto& c : cases) {
    const auto again = decodePlist(encodePlist(PlistValue(base::Date{c.date})));
    ASSERT_TRUE(again && again->date()) << c.date;
    EXPECT_EQ(again->date()->sinceReferenceDate, c.written) << c.date;
  }
}

}  // namespace
}  // namespace platform
