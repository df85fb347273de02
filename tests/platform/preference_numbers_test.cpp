// The preferences system's lenient readings of stored numbers and Booleans,
// whatever type the value was written with (the system's own readers use
// them), and its integer reader.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/preferences.h"

namespace platform {
namespace {

// Each stored value goes through three readers whose answers are independent of one another: "YES"
// has a Boolean but no number, and 1e300 has a number and a Boolean but no integer.
TEST(PreferenceNumbersTest, NumbersReadFromNumbersBooleansAndNumericText) {
  struct Case {
    const char* name;
    PlistValue stored;
    // Empty where the value has no numeric reading. Text must be a number as a whole, with white
    // space around it allowed: " 150\n" reads as 150, while "150 tips" gives nothing rather than
    // its leading 150. Infinity, NaN and hexadecimal text are refused too, though strtod would
    // take them.
    std::optional<double> number;
    // A fraction is cut toward zero, so -2.75 gives -2, not -3. A number beyond 64 bits gives no
    // integer here, whereas integerForValue holds it to the nearest limit.
    std::optional<std::int64_t> integer;
    // Follows the number, not the integer cut from it: "0.68" is true although its integer is 0.
    // Empty means no reading, which a caller can tell from a stored false.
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
      {"NotANumber", PlistValue(std::string("150 tips")), std::nullopt, std::nullopt, std::nullopt},
      {"Empty", PlistValue(std::string("")), std::nullopt, std::nullopt, std::nullopt},
      {"Infinity", PlistValue(std::string("inf")), std::nullopt, std::nullopt, std::nullopt},
      {"NaNText", PlistValue(std::string("-nan")), std::nullopt, std::nullopt, std::nullopt},
      {"Hex", PlistValue(std::string("0x10")), std::nullopt, std::nullopt, std::nullopt},
      {"TooLarge", PlistValue(std::string("1e300")), 1e300, std::nullopt, true},
      {"Array", PlistValue(PlistArray{}), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Optionals are compared whole, so an empty one never equals one holding 0 or false; a reader
    // that answered 0 for the empty string would fail here.
    EXPECT_EQ(preferenceNumber(c.stored), c.number) << c.name;
    EXPECT_EQ(preferenceInteger(c.stored), c.integer) << c.name;
    EXPECT_EQ(preferenceBoolean(c.stored), c.boolean) << c.name;
  }
}

// The system's integer reader: what it cannot read is 0, what lies beyond
// the integers the largest or smallest one.
TEST(PreferenceNumbersTest, TheIntegerReaderTakesTextAndBooleansAndHoldsToTheIntegers) {
  // This limit, 2^63 - 1, has no exact double; the nearest is 2^63, one past the range. So the
  // real 0x1p63 has to be held to the limit before any cast, while -0x1p63 is exactly the smallest
  // integer and fits.
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
  const struct {
    const char* name;
    PlistValue stored;
    // A plain integer, so a stored 0 and an unreadable value look alike. Infinity stored as a real
    // gives the largest integer, but the text "-inf" counts as unreadable and gives 0. Text of
    // 9223372036854775806 must keep its last digit: read through a double it would become 2^63 and
    // end as the limit, one too high.
    std::int64_t read;
  } cases[] = {
      {"Integer", PlistValue(largest), largest},
      {"Real", PlistValue(98.9), 98},
      {"NegativeReal", PlistValue(-98.9), -98},
      {"LargeReal", PlistValue(1e20), largest},
      {"SmallReal", PlistValue(-1e20), smallest},
      {"LargestReal", PlistValue(0x1p63), largest},
      {"SmallestReal", PlistValue(-0x1p63), smallest},
      {"Infinity", PlistValue(std::numeric_limits<double>::infinity()), largest},
      {"NaN", PlistValue(std::nan("")), 0},
      {"True", PlistValue(true), 1},
      {"False", PlistValue(false), 0},
      {"Text", PlistValue(" 98\n"), 98},
      {"TextWithSign", PlistValue("+7"), 7},
      {"NegativeText", PlistValue("-3"), -3},
      {"DecimalText", PlistValue("2.9"), 2},
      {"ExponentText", PlistValue("1e3"), 1000},
      // Whole text is read exactly, where a real would round it.
      {"LargestText", PlistValue("9223372036854775806"), largest - 1},
      {"TooLargeText", PlistValue("99999999999999999999"), largest},
      {"TooSmallText", PlistValue("-99999999999999999999"), smallest},
      {"HugeExponentText", PlistValue("1e400"), largest},
      {"TinyExponentText", PlistValue("1e-400"), 0},
      {"Yes", PlistValue("YES"), 0},
      {"NumberThenWords", PlistValue("12 tips"), 0},
      {"InfinityText", PlistValue("-inf"), 0},
      {"Hex", PlistValue("0x10"), 0},
      {"Empty", PlistValue(""), 0},
      {"Array", PlistValue(PlistArray{PlistValue(5)}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(integerForValue(c.stored), c.read) << c.name;
}

}  // namespace
}  // namespace platform
