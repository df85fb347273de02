// The file manager's name order through the Unicode collation: case folded
// for every script, accents kept as a second-level difference, digits by
// value; and sort keys that order exactly as the comparison does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/natural_order.h"

namespace platform {
namespace {

struct Case {
  const char* a;
  const char* b;
  int expected;
};

TEST(NaturalOrderTest, ComparesAsTheFileManagerDoes) {
  const Case cases[] = {
      {"Item 2", "Item 10", -1}, {"file9.txt", "file10.txt", -1},
      {"v1.2", "v1.10", -1},     {"007", "7", 0},
      {"App", "app", 0},         {"ÉCOLE", "école", 0},
      {"Ápfel", "zeta", -1},   // folded, not sorted after every ASCII letter
      {"apfel", "Ápfel", -1},  // the accent only breaks the tie
      {"Ápfel", "Apple", -1},    {"Zebra", "äpfel", 1},
      {"b", "B 2", -1},
  };
  for (const Case& c : cases) {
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

}  // namespace
}  // namespace platform
