// What a read of outside input may make of it: property lists and JSON
// nested past 512 arrays and dictionaries are not read, on any logical
// thread and in either form, and what is read is copied, compared, written
// and freed there; a list is weighed at what its values take, and only a
// list that would parse is too large to read.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "allocation_limit.h"
#include "base/scheduler.h"
#include "binary_string_list.h"
#include "platform/json_reading.h"
#include "platform/json_text.h"
#include "platform/plist.h"
#include "platform/read_bounds.h"

namespace platform {
namespace {

using strandle::testing_support::arrayObject;
using strandle::testing_support::binaryList;
using strandle::testing_support::sharedReferences;
using strandle::testing_support::withinAllocations;

// `work` on a logical thread of its own, as a detached task that reads a
// file runs: on a fiber's stack, not the test's.
void onLogicalThread(const std::function<void()>& work) {
  base::Scheduler scheduler;
  const auto reader = scheduler.createThread("reader", base::ThreadKind::task, base::QoS::utility);
  bool ran = false;
  scheduler.post(reader, [&] {
    work();
    ran = true;
  });
  scheduler.advanceBy(base::Seconds(0));
  EXPECT_TRUE(ran);
}

// `depth` arrays one inside another around one string, as binary (each
// array a reference to the next) or as text.
PlistData binaryNested(std::size_t depth) {
  return sharedReferences(std::vector<int>(depth, 1), "x");
}
PlistData xmlNested(std::size_t depth) {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (std::size_t i = 0; i < depth; ++i) xml += "<array>";
  xml += "<string>x</string>";
  for (std::size_t i = 0; i < depth; ++i) xml += "</array>";
  xml += "</plist>";
  return PlistData(xml.begin(), xml.end());
}

TEST(ReadBoundsTest, ListsNestedTensOfThousandsDeepAreNotReadNorTooLargeToRead) {
  // The library frees and copies level by level: 25,000 levels of text
  // (375 KB) and 11,528 of a binary list ended the run.
  const struct {
    const char* name;
    PlistData list;
  } cases[] = {
      {"text, 25,000 deep", xmlNested(25000)},
      {"binary, 11,528 deep", binaryNested(11528)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(withinAllocations(64 << 20, [&] { return !decodePlist(c.list); })) << c.name;
    EXPECT_FALSE(isTooLargeToRead(c.list)) << c.name;
  }
}

TEST(ReadBoundsTest, AListNestedAsDeepAsAReadGoesIsReadAndHandledOnALogicalThread) {
  const struct {
    const char* name;
    PlistData (*nested)(std::size_t);
  } forms[] = {{"binary", binaryNested}, {"text", xmlNested}};
  for (const auto& form : forms) {
    onLogicalThread([&] {
      const auto value = decodePlist(form.nested(kMostNesting));
      ASSERT_TRUE(value) << form.name;
      const PlistValue copy = *value;
      EXPECT_EQ(copy, *value);
      for (const auto format : {PlistFormat::binary, PlistFormat::xml}) {
        const PlistData written = encodePlist(copy, format);
        EXPECT_TRUE(fitsReadBounds(written)) << form.name;
        EXPECT_EQ(decodePlist(written), copy) << form.name;
      }
      // One level deeper cannot be parsed, and is no valid list kept for its size.
      const PlistData deeper = form.nested(kMostNesting + 1);
      EXPECT_FALSE(decodePlist(deeper)) << form.name;
      EXPECT_FALSE(isTooLargeToRead(deeper)) << form.name;
    });
  }
}

TEST(ReadBoundsTest, JSONNestedAsDeepAsTheMacsReaderGoesIsReadAndOneLevelMoreIsNot) {
  const auto nested = [](std::size_t depth, bool objects) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
  };
  for (const bool objects : {false, true}) {
    onLogicalThread([&] {
      const auto value = readJSON(nested(kMostNesting, objects));
      ASSERT_TRUE(value) << objects;
      const nlohmann::json copy = *value;
      EXPECT_EQ(copy, *value);
      EXPECT_EQ(jsonText(copy), nested(kMostNesting, objects));
      bool isTooDeep = false;
      EXPECT_FALSE(readJSON(nested(kMostNesting + 1, objects), &isTooDeep)) << objects;
      EXPECT_TRUE(isTooDeep);
    });
  }
  bool isTooDeep = true;
  EXPECT_FALSE(readJSON("[1,", &isTooDeep));
  EXPECT_FALSE(isTooDeep);
}

// A list is weighed at what a read holds of each value, not at its text:
// 172 bytes of arrays of 16 references, four deep, over 45 references to
// one name stand for 2.9 million values, whose text measures 66 MB but
// whose read took a gigabyte.
TEST(ReadBoundsTest, AListIsWeighedAtWhatItsValuesTake) {
  const auto list = sharedReferences({16, 16, 16, 16, 45}, "x");
  EXPECT_EQ(list.size(), 172u);
  EXPECT_TRUE(withinAllocations(16 << 20, [&] { return !decodePlist(list); }));
  EXPECT_TRUE(isTooLargeToRead(list));
  // The Mac's writer shares strings: 1,200 references to 1,000 characters
  // stay read whole.
  const auto shared = decodePlist(sharedReferences({1200}, std::string(1000, 'y')));
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->array()->size(), 1200u);
}

// Too large to read is for a list that would parse: one past the bound
// that holds an object of a kind no reader knows, a key that is no string,
// a key twice in one dictionary or values nested past the bound is broken,
// whatever its measure.
TEST(ReadBoundsTest, OnlyAListThatWouldParseIsTooLargeToRead) {
  // Object 1 holds 2,000 references to object 2, which holds 2,000 to the
  // string: 4 million values, past the bound.
  const std::vector<int> wide(2000, 2);
  const std::vector<int> toString(2000, 3);
  const std::vector<std::uint8_t> string = {0x51, 'x'};
  const struct {
    const char* name;
    std::vector<std::uint8_t> last;  // object 4, the root's second element
    bool isTooLarge;
  } cases[] = {
      {"a string beside", string, true},
      {"an object of a kind no reader knows", {0x90}, false},
      {"a null", {0x00}, false},
      {"a dictionary whose key is a number", {0xD1, 0x00, 0x05, 0x00, 0x03}, false},
      {"a dictionary that holds one key twice",
       {0xD2, 0x00, 0x03, 0x00, 0x03, 0x00, 0x03, 0x00, 0x03},
       false},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<std::uint8_t>> objects = {arrayObject({1, 4}), arrayObject(wide),
                                                      arrayObject(toString), string, c.last};
    if (c.last.front() == 0xD1) objects.push_back({0x10, 0x07});  // the key
    const auto list = binaryList(objects);
    EXPECT_FALSE(fitsReadBounds(list)) << c.name;
    EXPECT_EQ(isTooLargeToRead(list), c.isTooLarge) << c.name;
  }
}

// A text has no shared references, but every value in it is an object of
// its own too: 300,000 "<true/>" in 2 MB weigh past the bound as they are
// held. Too large to read only while the library would parse the text: a
// large list with a fault the library refuses in a small one (a value with
// no key, text between elements, an entity it does not know; each was kept
// as too large to read) is no list either, and one it reads small is too
// large to read large.
TEST(ReadBoundsTest, AListInTextIsTooLargeToReadOnlyWhileTheLibraryWouldParseIt) {
  // `count` values: "<true/>" in an array, or "<key>k</key><true/>" in a
  // dictionary (a key weighs as a value).
  const auto start = [](int count, bool isDictionary) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    xml += isDictionary ? "<dict>" : "<array>";
    for (int i = 0; i < count; i += isDictionary ? 2 : 1)
      xml += isDictionary ? "<key>k</key><true/>" : "<true/>";
    return xml;
  };
  const std::string array = "</array></plist>";
  const struct {
    const char* name;
    bool isDictionary;
    std::string rest;
    bool parses;
  } cases[] = {
      {"whole", false, array, true},
      {"a dictionary, whole", true, "</dict></plist>", true},
      {"an element no reader knows", false, "<null/>" + array, false},
      {"the array left open", false, "</plist>", false},
      // The library's read ends where the root closes.
      {"the plist element left open", false, "</array>", true},
      {"text after the list", false, array + "stray", true},
      {"a string with no key before it", true, "<string>x</string></dict></plist>", false},
      {"text between two elements", false, "stray<true/>" + array, false},
      {"an entity the library does not know", false, "<string>a&bogus;b</string>" + array, false},
  };
  const std::string smallArray = start(10, false), smallDictionary = start(10, true);
  const std::string largeArray = start(300000, false), largeDictionary = start(300000, true);
  for (const auto& c : cases) {
    const std::string small = (c.isDictionary ? smallDictionary : smallArray) + c.rest;
    EXPECT_EQ(decodePlist(PlistData(small.begin(), small.end())).has_value(), c.parses) << c.name;
    const std::string text = (c.isDictionary ? largeDictionary : largeArray) + c.rest;
    const PlistData large(text.begin(), text.end());
    EXPECT_TRUE(withinAllocations(16 << 20, [&] { return !decodePlist(large); })) << c.name;
    EXPECT_EQ(isTooLargeToRead(large), c.parses) << c.name;
  }
  // A tenth of it is read whole.
  std::string xml = "<plist version=\"1.0\"><array>";
  for (int i = 0; i < 30000; ++i) xml += "<true/>";
  xml += "</array></plist>";
  const auto value = decodePlist(PlistData(xml.begin(), xml.end()));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->array()->size(), 30000u);
}

// A reader that takes one kind of root (a settings dictionary, a list of
// names) keeps a list too large to read only when it is of that kind: any
// other is no list it reads, whatever its size.
TEST(ReadBoundsTest, AListIsTooLargeToReadForAReaderOfItsRootsKindAlone) {
  // `count` times `value` between `open` and `close`: 17,000 values of a
  // thousand characters, or 300,000 without, weigh past the bound.
  const std::string thousand(1000, 'x');
  const auto text = [](const std::string& open, const std::string& value, int count,
                       const std::string& close) {
    std::string xml = "<plist version=\"1.0\">" + open;
    for (int i = 0; i < count; ++i) xml += value;
    xml += close + "</plist>";
    return PlistData(xml.begin(), xml.end());
  };
  const std::string string = "<string>" + thousand + "</string>";
  // A root over 2,000 references to an array of 2,000 references to "x"
  // (object 4): 4 million values.
  const auto shared = [](const std::vector<std::uint8_t>& root) {
    return binaryList({root,
                       {0x53, 'b', 'i', 'g'},
                       arrayObject(std::vector<int>(2000, 3)),
                       arrayObject(std::vector<int>(2000, 4)),
                       {0x51, 'x'}});
  };
  // 40,000 references to 2,000 characters, then a number.
  std::vector<int> stringsThenNumber(40000, 1);
  stringsThenNumber.push_back(2);
  std::vector<std::uint8_t> thousands = {0x5F, 0x11, 0x07, 0xD0};
  thousands.insert(thousands.end(), 2000, 'z');
  const struct {
    const char* name;
    PlistData list;
    bool isDictionary;
    bool isArrayOfStrings;
  } cases[] = {
      {"text: a dictionary", text("<dict>", "<key>k</key>" + string, 17000, "</dict>"), true,
       false},
      {"text: an array of strings", text("<array>", string, 17000, "</array>"), false, true},
      {"text: keys in an array, which are strings",
       text("<array>", "<key>" + thousand + "</key>", 17000, "</array>"), false, true},
      {"text: strings after an empty array, which holds them", text("<array/>", string, 17000, ""),
       false, true},
      {"text: an array of Booleans", text("<array>", "<true/>", 300000, "</array>"), false, false},
      {"text: strings and a number", text("<array>", string, 17000, "<integer>1</integer></array>"),
       false, false},
      {"binary: a dictionary", shared({0xD1, 0, 1, 0, 2}), true, false},
      {"binary: an array of strings", sharedReferences({40000}, std::string(2000, 'z')), false,
       true},
      {"binary: an array and a string", shared({0xA2, 0, 2, 0, 4}), false, false},
      {"binary: strings past the bound and a number",
       binaryList({arrayObject(stringsThenNumber), thousands, {0x10, 0x07}}), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(isTooLargeToRead(c.list)) << c.name;
    EXPECT_EQ(isTooLargeToRead(c.list, PlistRoot::dictionary), c.isDictionary) << c.name;
    EXPECT_EQ(isTooLargeToRead(c.list, PlistRoot::arrayOfStrings), c.isArrayOfStrings) << c.name;
  }
}

}  // namespace
}  // namespace platform
