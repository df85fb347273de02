// The file manager's name order through the Unicode collation: case folded
// for every script, accents kept as a second-level difference, digits by
// value; and sort keys that order exactly as the comparison does.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/natural_order.h"

namespace platform {
namespace {

struct OrderCase {
  const char* a;
  const char* b;
  int expected;
};

TEST(NaturalOrderTest, ComparesAsTheFileManagerDoes) {
  const OrderCase cases[] = {
      {"Item 2", "Item 10", -1}, {"file9.txt", "file10.txt", -1},
      {"v1.2", "v1.10", -1},     {"007", "7", 0},
      {"App", "app", 0},         {"ÉCOLE", "école", 0},
      {"Ápfel", "zeta", -1},   // folded, not sorted after every ASCII letter
      {"apfel", "Ápfel", -1},  // the accent only breaks the tie
      {"Ápfel", "Apple", -1},    {"Zebra", "äpfel", 1},
      {"b", "B 2", -1},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(localizedStandardCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(localizedStandardCompare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    const std::string ka = naturalSortKey(c.a), kb = naturalSortKey(c.b);
    const int byKey = ka < kb ? -1 : (kb < ka ? 1 : 0);
    EXPECT_EQ(byKey, c.expected) << "keys of " << c.a << " vs " << c.b;
  }
}

TEST(NaturalOrderTest, SortsAListOfNames) {
  std::vector<std::string> names = {"zeta", "Report 10.pdf", "Ápfel", "report 9.pdf", "Bär",
                                    "bar",  "Ölkanne",       "Zoo",   "ölig"};
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return localizedStandardCompare(a, b) < 0;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Ápfel", "bar", "Bär", "ölig", "Ölkanne",
                                             "report 9.pdf", "Report 10.pdf", "zeta", "Zoo"}));
}

TEST(NaturalOrderTest, InvalidBytesStillCompare) {
  EXPECT_NE(localizedStandardCompare("a\xff", "b"), 0);
  EXPECT_FALSE(naturalSortKey("\xc3").empty());
}

// Lower-casing maps each character to its full lower case, as the Mac's
// lowercased() does; folding also joins what only compares alike.
TEST(NaturalOrderTest, LowerCasingIsNotFolding) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string lower;
    std::string folded;
  } cases[] = {
      {"ÄRGER", "ärger", "ärger"},
      {"Straße", "straße", "strasse"},
      {"STRASSE", "strasse", "strasse"},
      {"\uFB01le", "\uFB01le", "file"},                  // the ligature "fi"
      {"\u0130", "i\u0307", "i\u0307"},                  // a dotted capital I, two characters
      {"\u039F\u03A3", "\u03BF\u03C2", "\u03BF\u03C3"},  // a final sigma
      {"A\0B"s, "a\0b"s, "a\0b"s},
      {"A\xFF", "a\uFFFD", "a\uFFFD"},  // a byte that is no UTF-8
      // A lone surrogate in its three-byte form stays that unit, apart from U+FFFD.
      {"A\xED\xA0\x80", "a\xED\xA0\x80", "a\xED\xA0\x80"},
      {"A\uFFFD", "a\uFFFD", "a\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lowercased(c.text), c.lower) << c.text;
    EXPECT_EQ(caseFolded(c.text), c.folded) << c.text;
  }
}

// Names made of the parts that matter to the key table: letters of both
// cases, digits with leading zeros and long runs, punctuation, spaces and
// control characters, Latin letters with accents (precomposed and
// combining), other scripts, broken UTF-8, and the letters some locales
// contract ("ch", "aa", "cs", "ll", "l·l").
std::vector<std::string> randomNames(std::size_t count, std::uint32_t seed) {
  // clang-format off
  static const char* const kParts[] = {
      "a", "Z", "q", "report", "Invoice", "ch", "CH", "aa", "cs", "ll", "dz", "x",
      " ", "-", "_", ".", ",", "(", ")", "~", "'", "!", "#", "@", "+", "=", "[", "{", "\\",
      "\t", "\x01", "\x1f", "\x7f", "0", "007", "9", "73", "74", "10233", "10234", "1042489",
      "1042490", "12345678", "00000", "99999999999999", "\u00E9", "\u00C4", "\u00DF",
      "e\u0301", "\u03A9", "\u0416", "\u65E5", "\u0661\u0662", "\xff", "\xc3", "\u00F1",
      "\u00E7", "\u00E5", "\u00F8", "\u00C6", "\u00FF", "\u00DC", "\u00F6", "\u00C0",
      "\u00DE", "\u00D7", "\u00B7", "l\u00B7l"};
  // clang-format on
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> part(0, std::size(kParts) - 1), length(1, 8);
  std::uniform_int_distribution<int> rare(0, 199);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    for (std::size_t n = length(random); n > 0; --n) name += kParts[part(random)];
    if (rare(random) == 0) name += std::string(1 + rare(random), '5');   // a long run of digits
    if (rare(random) == 0) name += std::string(40 + rare(random), 'k');  // a long name
    names.push_back(std::move(name));
  }
  return names;
}

// The table's keys are the collator's keys, byte for byte, in the root order
// and in locales that contract ASCII letters, order accents backwards or
// reorder scripts; names the table cannot write go to the collator.
TEST(NaturalOrderTest, TableKeysAreTheCollatorsKeys) {
  for (const char* locale :
       {"", "en_US", "de", "cs", "da", "hu", "es@collation=traditional", "fr_CA", "ru", "ja"}) {
    const NaturalCollation collation(locale);
    if (std::string_view(locale).empty() || std::string_view(locale) == "cs") {
      EXPECT_TRUE(collation.hasTable()) << locale;
    }
    for (const std::string& name : randomNames(20'000, 11)) {
      std::string key, reference;
      collation.appendKey(name, key);
      collation.appendCollatorKey(name, reference);
      ASSERT_EQ(key, reference) << locale << ": " << name;
    }
  }
}

// A long list sorted by keys comes out as sorting by comparison does, equal
// names in the order given.
TEST(NaturalOrderTest, KeysSortAsTheComparisonDoes) {
  const std::vector<std::string> names = randomNames(5'000, 23);
  std::vector<std::string> byCompare = names;
  std::stable_sort(byCompare.begin(), byCompare.end(),
                   [](const auto& a, const auto& b) { return localizedStandardCompare(a, b) < 0; });
  std::vector<std::pair<std::string, std::size_t>> keyed;
  for (std::size_t i = 0; i < names.size(); ++i) keyed.emplace_back(naturalSortKey(names[i]), i);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> byKey;
  for (const auto& [key, i] : keyed) byKey.push_back(names[i]);
  EXPECT_EQ(byKey, byCompare);
}

}  // namespace
}  // namespace platform
