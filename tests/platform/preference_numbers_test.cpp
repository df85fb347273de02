// Stored numbers and Booleans read as the preferences system reads them,
// whatever type the value was written with.

#include <gtest/gtest.h>

#include <optional>

#include "platform/preferences.h"

namespace platform {
namespace {

TEST(PreferenceNumbersTest, NumbersReadFromNumbersBooleansAndNumericText) {
  struct Case {
    const char* name;
    PlistValue stored;
    std::optional<double> number;
    std::optional<std::int64_t> integer;
    std::optional<bool> boolean;
  };
  const Case cases[] = {
      {"Integer", PlistValue(std::int64_t{150}), 150.0, 150, true},
      {"Real", PlistValue(2.75), 2.75, 2, true},
      {"NegativeReal", PlistValue(-2.75), -2.75, -2, true},
      {"Zero", PlistValue(std::int64_t{0}), 0.0, 0, false},
      {"True", PlistValue(true), 1.0, 1, true},
      {"False", PlistValue(false), 0.0, 0, false},
      {"Text", PlistValue(std::string("150")), 150.0, 150, true},
      {"TextWithSpaces", PlistValue(std::string(" 150\n")), 150.0, 150, true},
      {"TextWithSign", PlistValue(std::string("+7")), 7.0, 7, true},
      {"NegativeText", PlistValue(std::string("-3")), -3.0, -3, true},
      {"DecimalText", PlistValue(std::string("0.68")), 0.68, 0, true},
      {"ZeroText", PlistValue(std::string("0")), 0.0, 0, false},
      {"Yes", PlistValue(std::string("YES")), std::nullopt, std::nullopt, true},
      {"FalseWord", PlistValue(std::string("false")), std::nullopt, std::nullopt, false},
      {"NotANumber", PlistValue(std::string("150 tips")), std::nullopt, std::nullopt,
       std::nullopt},
      {"Empty", PlistValue(std::string("")), std::nullopt, std::nullopt, std::nullopt},
      {"Infinity", PlistValue(std::string("inf")), std::nullopt, std::nullopt, std::nullopt},
      {"NaNText", PlistValue(std::string("-nan")), std::nullopt, std::nullopt, std::nullopt},
      {"Hex", PlistValue(std::string("0x10")), std::nullopt, std::nullopt, std::nullopt},
      {"TooLarge", PlistValue(std::string("1e300")), 1e300, std::nullopt, true},
      {"Array", PlistValue(PlistArray{}), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(preferenceNumber(c.stored), c.number) << c.name;
    EXPECT_EQ(preferenceInteger(c.stored), c.integer) << c.name;
    EXPECT_EQ(preferenceBoolean(c.stored), c.boolean) << c.name;
  }
}

}  // namespace
}  // namespace platform
