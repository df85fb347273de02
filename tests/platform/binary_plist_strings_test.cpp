// Binary lists of strings read and written whole, zero bytes and all: the
// library cuts such strings, so they are followed through the list's own
// tables, and what is written reads back whole in the library's reader, in
// our own and in Python's plistlib.

#include "platform/binary_plist_strings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "binary_string_list.h"
#include "platform/plist.h"
#include "plistlib_reads.h"

namespace platform {
namespace {

using namespace std::string_literals;
using strandle::testing_support::ListShape;
using strandle::testing_support::plistlibReads;
using strandle::testing_support::StringForm;
using strandle::testing_support::stringList;
using Strings = std::vector<std::string>;

// One-string binary lists as the Mac writes them: the array, then the string
// object given, with offsets and references of one byte.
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

TEST(BinaryPlistStringsTest, AZeroByteInAStringIsReadWhole) {
  const struct {
    const char* name;
    PlistData list;
    std::string read;   // what the library reads of the one string
    std::string whole;  // what the list holds
  } cases[] = {
      {"ASCII", oneString(bytes({0x58, 'P', 'r', 'o', 'j', 0, 'e', 'c', 't'})), "Proj", kProjEct},
      {"ASCII, a long length",
       oneString(bytes({0x5F, 0x10, 8, 'P', 'r', 'o', 'j', 0, 'e', 'c', 't'})), "Proj", kProjEct},
      {"UTF-16",
       oneString(bytes({0x68, 0, 'P', 0, 'r', 0, 'o', 0, 'j', 0, 0, 0, 'e', 0, 'c', 0, 't'})),
       kProjEct, kProjEct},
      {"UTF-16, a length of two bytes", oneString(bytes({0x6F, 0x11, 0, 2, 0, 0, 0, 0xE4})),
       "\0\u00E4"s, "\0\u00E4"s},
      {"ASCII without a zero byte", oneString(bytes({0x54, 'W', 'o', 'r', 'k'})), "Work", "Work"},
      {"UTF-16 beyond the first plane", oneString(bytes({0x63, 0xD8, 0x3D, 0xDE, 0x00, 0, 'x'})),
       "\U0001F600x", "\U0001F600x"},
      // Bytes of no character read as the library reads them.
      {"ASCII holding UTF-8 and a stray byte", oneString(bytes({0x53, 0xC3, 0xA4, 0xFF})),
       "\u00E4\uFFFD", "\u00E4\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = decodePlist(c.list);
    ASSERT_TRUE(value && value->array() && value->array()->size() == 1);
    EXPECT_EQ(value->array()->front().string(), c.read);
    EXPECT_EQ(binaryPlistRootStrings(c.list), Strings{c.whole});
  }
  // The library writes the name cut: through it, it is not written at all.
  EXPECT_EQ(decodePlist(encodePlist(PlistArray{kProjEct}))->array()->front().string(), "Proj");
  EXPECT_FALSE(encodePlistExactly(PlistArray{kProjEct}));
  EXPECT_FALSE(encodePlistExactly(PlistArray{"Work", kProjEct}, PlistFormat::xml));
  EXPECT_EQ(encodePlistExactly(PlistArray{"Work"}), encodePlist(PlistArray{"Work"}));
}

// A lone half of a surrogate pair is no character, and no UTF-8 text holds
// it: it is read in its own three-byte form, shown as U+FFFD, and written
// back as the same unit, in the Mac's own bytes.
TEST(BinaryPlistStringsTest, ALoneSurrogateIsReadAsItsOwnFormAndWrittenBackAsTheSameUnit) {
  const struct {
    const char* name;
    PlistData list;
    std::string read;
    std::string shown;
  } cases[] = {
      {"a lead between letters", oneString(bytes({0x63, 0, 'a', 0xD8, 0x00, 0, 'b'})),
       "a\xED\xA0\x80"
       "b",
       "a\uFFFDb"},
      {"a trail alone", oneString(bytes({0x61, 0xDC, 0x00})), "\xED\xB0\x80", "\uFFFD"},
      {"a lead at the end", oneString(bytes({0x62, 0, 'x', 0xD8, 0x3D})), "x\xED\xA0\xBD",
       "x\uFFFD"},
      {"a trail before a lead", oneString(bytes({0x62, 0xDE, 0x00, 0xD8, 0x3D})),
       "\xED\xB8\x80\xED\xA0\xBD", "\uFFFD\uFFFD"},
      {"a pair, one character", oneString(bytes({0x62, 0xD8, 0x3D, 0xDE, 0x00})), "\U0001F600",
       "\U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(binaryPlistRootStrings(c.list), Strings{c.read});
    EXPECT_EQ(withLoneSurrogatesReplaced(c.read), c.shown);
    EXPECT_EQ(encodeBinaryPlistStrings({c.read}), c.list);
  }
  // Two such forms that make a pair would read back as one character.
  EXPECT_EQ(encodeBinaryPlistStrings({"\xED\xA0\xBD\xED\xB8\x80"}), std::nullopt);
  EXPECT_EQ(encodeBinaryPlistStrings({"\xED\xA0"}), std::nullopt);
}

// A string may be shared by any number of references: it is read once, and
// a list is read however much larger than its file it grows, while its
// strings together stay within what a read may make (64 MiB). One past that
// is not read and is known as such: its edits must leave it.
TEST(BinaryPlistStringsTest, SharedStringsAreReadWithinWhatAReadMayMake) {
  using strandle::testing_support::sharedReferences;
  const std::string hundred(100, 'x');
  const auto shared = binaryPlistRootStrings(sharedReferences({2000}, hundred));
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, Strings(2000, hundred));
  // 1,200 references to 1,000 characters: 1.2 MB from a list of 3 kB.
  const std::string thousand(1000, 'y');
  const auto list = sharedReferences({1200}, thousand);
  EXPECT_LT(list.size(), 2500u);
  EXPECT_EQ(binaryPlistRootStrings(list), Strings(1200, thousand));
  EXPECT_FALSE(binaryPlistRootStringsTooLarge(list));
  // 40,000 references to 2,000 bytes: 80 MB.
  const auto tooLarge = sharedReferences({40000}, std::string(2000, 'z'));
  EXPECT_EQ(binaryPlistRootStrings(tooLarge), std::nullopt);
  EXPECT_TRUE(binaryPlistRootStringsTooLarge(tooLarge));
  // The first element is an array: no list of strings, whatever it holds.
  const auto nested = sharedReferences({200, 200, 200}, hundred);
  EXPECT_EQ(binaryPlistRootStrings(nested), std::nullopt);
  EXPECT_FALSE(binaryPlistRootStringsTooLarge(nested));
}

TEST(BinaryPlistStringsTest, TheRootArraysStringsAreFollowedByTheirReferences) {
  const std::string cut = "A\0B"s;
  const Strings strings = {"Work", cut, "Red\n6", "x\0"s};
  // Offsets and references of any size the format allows, in either form.
  const ListShape shapes[] = {
      {},
      {.form = StringForm::utf16},
      {.offsetSize = 2, .referenceSize = 3},
      {.form = StringForm::utf16, .offsetSize = 8, .referenceSize = 8},
      {.offsetSize = 5, .referenceSize = 7},
  };
  for (const ListShape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.offsetSize << " " << shape.referenceSize);
    EXPECT_EQ(binaryPlistRootStrings(stringList(strings, shape)), strings);
  }
  const auto list = stringList(strings);
  const auto value = decodePlist(list);
  ASSERT_TRUE(value && value->array());
  EXPECT_EQ(*value->array(), (PlistArray{"Work", "A", "Red\n6", "x"}));

  // No binary list, a root that is no array of strings, a reference past the
  // objects or an offset into the table: none.
  const auto odd = [&](std::size_t at, std::uint8_t byte) {
    PlistData changed = list;
    changed[at] = byte;
    return changed;
  };
  const std::size_t table = list.size() - 32 - 5;
  const struct {
    const char* name;
    PlistData list;
  } refused[] = {
      {"a text list", encodePlist(PlistArray{"Work"}, PlistFormat::xml)},
      {"a string at the root", stringList({cut}, {.root = 1})},
      {"a number in the array", encodePlist(PlistArray{"A", 3})},
      {"a reference past the objects", odd(10, 7)},
      {"an offset into the table", odd(table + 1, static_cast<std::uint8_t>(table))},
      {"a string past the table", odd(9 + 4 + 5, 0x5E)},
      {"no references", odd(list.size() - 32 + 7, 0)},
      {"references of nine bytes", odd(list.size() - 32 + 7, 9)},
      {"a table past the trailer", odd(list.size() - 1, 0xFF)},
  };
  for (const auto& r : refused) EXPECT_EQ(binaryPlistRootStrings(r.list), std::nullopt) << r.name;
}

TEST(BinaryPlistStringsTest, WrittenListsReadBackWholeEverywhere) {
  Strings many;
  for (int i = 0; i < 300; ++i) many.push_back("tag " + std::to_string(i) + "\0"s);
  const struct {
    const char* name;
    Strings strings;
  } cases[] = {
      {"ASCII", {kProjEct, "Red\n6"}},
      {"UTF-16", {"\u00C4rger\0"s, "\U0001F600\0x"s, "Work"}},
      {"long strings", {std::string(20, 'a') + '\0', "\u00E4" + std::string(300, '\0')}},
      {"references and offsets of two bytes", many},
      {"none", {}},
  };
  std::vector<PlistData> lists;
  nlohmann::json expected = nlohmann::json::array();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto written = encodeBinaryPlistStrings(c.strings);
    ASSERT_TRUE(written);
    EXPECT_EQ(binaryPlistRootStrings(*written), c.strings);
    lists.push_back(*written);
    expected.push_back(c.strings);
    // The library reads the list too, an ASCII string up to its zero byte.
    const auto value = decodePlist(*written);
    ASSERT_TRUE(value && value->array());
    ASSERT_EQ(value->array()->size(), c.strings.size());
    for (std::size_t i = 0; i < c.strings.size(); ++i)
      EXPECT_TRUE(c.strings[i].starts_with(*value->array()->at(i).string())) << i;
  }
  EXPECT_EQ(plistlibReads(lists), expected);
  // The Mac's layout, which is also the library's for a list it can hold.
  EXPECT_EQ(encodeBinaryPlistStrings({kProjEct, "Red\n6"}), stringList({kProjEct, "Red\n6"}));
  EXPECT_EQ(encodeBinaryPlistStrings({"Red\n6", "Work", "\u00C4rger"}),
            encodePlist(PlistArray{"Red\n6", "Work", "\u00C4rger"}));
  EXPECT_EQ(encodeBinaryPlistStrings({"Work", "A\xFF"}), std::nullopt);  // no UTF-8
}

}  // namespace
}  // namespace platform
