// Damaged property lists read as values or as absent, never as a crash, and
// what is read can be written back and read again. The files are inputs the
// fuzzing of the reader found.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "allocation_limit.h"
#include "binary_string_list.h"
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

TEST(PlistTest, TextListsAreReadWithTheirOwnKeys) {
  // Only a binary list can hold a key with a zero byte; a text list's
  // parser refuses one, so its keys are read from it directly.
  const auto decode = [](const std::string& dict) {
    const std::string xml =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + dict + "</dict></plist>";
    return decodePlist(PlistData(xml.begin(), xml.end()));
  };
  EXPECT_FALSE(decode("<key>a&#0;b</key><string>x</string>"));
  const auto odd = decode("<key>a&#1;b</key><string>x</string><key>\xFFkey</key><true/>");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->find("a\x01"
                      "b")
                ->string(),
            "x");
  EXPECT_EQ(odd->find("\xEF\xBF\xBDkey")->boolean(), true);
}

TEST(PlistTest, OnlyARegularFileIsRead) {
  const std::string dir = ::testing::TempDir() + "plist-reading";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(writePlistFile(dir + "/list.plist", PlistValue(PlistDict{{"k", PlistValue(1)}})));
  EXPECT_EQ(readPlistFile(dir + "/list.plist")->find("k")->integer(), 1);
  // A pipe in a list's place is refused at once rather than waited on.
  ASSERT_EQ(::mkfifo((dir + "/pipe.plist").c_str(), 0600), 0);
  EXPECT_FALSE(readPlistFile(dir + "/pipe.plist"));
  EXPECT_FALSE(readPlistFile(dir));
  EXPECT_FALSE(readPlistFile(dir + "/missing.plist"));
  std::filesystem::remove_all(dir);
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

// Shared references let a binary list of a few hundred bytes stand for
// millions of values, all of which the library would make (and write out
// again as text): such a list reads as absent with little work done, as
// does a list nested so deep that the library runs out of stack; a list
// whose references share a little reads whole.
// A binary list is read whatever its tree's size against its file's, while
// the tree stays within what a read may make (64 MiB); past that, or when
// its tables cannot be followed, it is not read, with little work. Only a
// list past that bound is told apart as too large to read.
TEST(PlistTest, AListIsReadWhileItsTreeStaysWithinWhatAReadMayMake) {
  using strandle::testing_support::sharedReferences;
  using strandle::testing_support::withinAllocations;
  const std::string hundred(100, 'x');
  // 200 references to an array of 200 references to an array of 200
  // references to one string of 100 bytes: 760 bytes, 8 million strings.
  const auto nested = sharedReferences({200, 200, 200}, hundred);
  ASSERT_EQ(nested.size(), 760u);
  const std::string corpus =
      std::string(STRANDLE_SOURCE_DIR) + "/tests/fuzz/corpus/plist/shared_references.plist";
  std::ifstream in(corpus, std::ios::binary);
  EXPECT_EQ(PlistData(std::istreambuf_iterator<char>(in), {}), nested);
  // An array that holds itself.
  const PlistData circle = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xA1, 0, 8,  //
                            0,   0,   0,   0,   0,   0,   1,   1,   0,    0, 0, 0, 0, 0, 0, 1,
                            0,   0,   0,   0,   0,   0,   0,   0,   0,    0, 0, 0, 0, 0, 0, 10};
  const struct {
    const char* name;
    PlistData list;
    std::optional<std::size_t> rootCount;  // none: not read
    bool isTooLarge;
  } cases[] = {
      {"a string shared by 2,000 references", sharedReferences({2000}, hundred), 2000, false},
      {"10 references to 10 to 10 to one string", sharedReferences({10, 10, 10}, hundred), 10,
       false},
      {"1,200 references to 1,000 bytes", sharedReferences({1200}, std::string(1000, 'y')), 1200,
       false},
      {"40,000 references to 2,000 bytes", sharedReferences({40000}, std::string(2000, 'z')),
       std::nullopt, true},
      {"200 references to 200 to 200 to one string", nested, std::nullopt, true},
      {"arrays 100,000 deep", sharedReferences(std::vector<int>(100000, 1), "x"), std::nullopt,
       false},
      {"an array that holds itself", circle, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // A list not read takes no more than its measure, a few bytes an object
    // of its file; one read, a few times its tree.
    EXPECT_TRUE(withinAllocations(c.rootCount ? 64 << 20 : 32 << 20, [&] {
      const auto value = decodePlist(c.list);
      if (!c.rootCount) return !value;
      return value && value->array() && value->array()->size() == *c.rootCount;
    })) << c.name;
    EXPECT_EQ(isTooLargeToRead(c.list), c.isTooLarge) << c.name;
  }
  EXPECT_TRUE(withinAllocations(1 << 20, [&] { return !readDamaged("shared_references.plist"); }));
}

}  // namespace
}  // namespace platform
