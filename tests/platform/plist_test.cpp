// Damaged property lists read as values or as absent, never as a crash, and
// what is read can be written back and read again. The files are inputs the
// fuzzing of the reader found.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <string>

#include "ascii_plist.h"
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

// The one-string binary lists the Mac writes for ["Proj\0ect"]: ASCII, as
// every character is one, with the length in the marker or in an integer
// after it; and the same name as UTF-16.
PlistData bytes(std::initializer_list<int> list) {
  return PlistData(list.begin(), list.end());
}
const PlistData kHeader = bytes({'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xA1, 0x01});
PlistData oneString(const PlistData& object) {
  PlistData out = kHeader;
  out.insert(out.end(), object.begin(), object.end());
  const auto table = static_cast<int>(out.size());
  // The offsets of the array and the string, then the trailer: offsets and
  // references of one byte, two objects, the array first, the table's place.
  const PlistData rest = bytes({8, 10,                    //
                                0, 0,  0, 0, 0, 0, 1, 1,  //
                                0, 0,  0, 0, 0, 0, 0, 2,  //
                                0, 0,  0, 0, 0, 0, 0, 0,  //
                                0, 0,  0, 0, 0, 0, 0, table});
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}
const std::string kProjEct("Proj\0ect", 8);

TEST(PlistTest, AZeroByteInAStringIsNeverCutUnseen) {
  const struct {
    const char* name;
    PlistData list;
    std::string read;  // what decodePlist reads of the one string
    std::vector<std::size_t> cut;
  } cases[] = {
      {"ASCII", oneString(bytes({0x58, 'P', 'r', 'o', 'j', 0, 'e', 'c', 't'})), "Proj", {0}},
      {"ASCII, a long length",
       oneString(bytes({0x5F, 0x10, 8, 'P', 'r', 'o', 'j', 0, 'e', 'c', 't'})),
       "Proj",
       {0}},
      {"UTF-16",
       oneString(bytes({0x68, 0, 'P', 0, 'r', 0, 'o', 0, 'j', 0, 0, 0, 'e', 0, 'c', 0, 't'})),
       kProjEct,
       {}},
      {"ASCII without a zero byte", oneString(bytes({0x54, 'W', 'o', 'r', 'k'})), "Work", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = decodePlist(c.list);
    ASSERT_TRUE(value && value->array() && value->array()->size() == 1);
    EXPECT_EQ(value->array()->front().string(), c.read);
    EXPECT_EQ(plistArrayStringsReadCut(c.list), c.cut);
  }
  // A text list cannot hold the byte; an object table that leads outside
  // the list is not followed.
  EXPECT_EQ(plistArrayStringsReadCut(encodePlist(PlistArray{"Work"}, PlistFormat::xml)),
            std::vector<std::size_t>{});
  PlistData astray = oneString(bytes({0x54, 'W', 'o', 'r', 'k'}));
  astray[astray.size() - 33] = 0xF0;
  EXPECT_EQ(plistArrayStringsReadCut(astray), std::nullopt);

  // The library writes the name cut: it is not written at all.
  EXPECT_EQ(decodePlist(encodePlist(PlistArray{kProjEct}))->array()->front().string(), "Proj");
  EXPECT_FALSE(encodePlistExactly(PlistArray{kProjEct}));
  EXPECT_FALSE(encodePlistExactly(PlistArray{"Work", kProjEct}, PlistFormat::xml));
  EXPECT_EQ(encodePlistExactly(PlistArray{"Work"}), encodePlist(PlistArray{"Work"}));
}

using strandle::testing_support::asciiList;

TEST(PlistTest, TheStringsReadCutAreFoundByTheirPlaceInTheRootArray) {
  using namespace std::string_literals;
  const std::string cut = "A\0B"s;
  const auto list = asciiList({"Work", cut, "Red\n6", "x\0"s});
  const auto value = decodePlist(list);
  ASSERT_TRUE(value && value->array());
  EXPECT_EQ(*value->array(), (PlistArray{"Work", "A", "Red\n6", "x"}));
  EXPECT_EQ(plistArrayStringsReadCut(list), (std::vector<std::size_t>{1, 3}));
  // A root that is no array has no places; a reference past the objects
  // cannot be followed.
  EXPECT_EQ(decodePlist(asciiList({cut}, 1)), PlistValue("A"));
  EXPECT_EQ(plistArrayStringsReadCut(asciiList({cut}, 1)), std::vector<std::size_t>{});
  PlistData astray = asciiList({"Work", cut});
  astray[10] = 7;
  EXPECT_EQ(plistArrayStringsReadCut(astray), std::nullopt);
}

}  // namespace
}  // namespace platform
