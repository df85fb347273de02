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
// held. Too large to read only while the text would parse.
TEST(ReadBoundsTest, AListInTextIsWeighedAtWhatItsValuesTake) {
  const auto text = [](const std::string& inside, const std::string& end) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
    for (int i = 0; i < 300000; ++i) xml += "<true/>";
    xml += inside + end;
    return PlistData(xml.begin(), xml.end());
  };
  const struct {
    const char* name;
    PlistData list;
    bool isTooLarge;
  } cases[] = {
      {"whole", text("", "</array></plist>"), true},
      {"an element no reader knows", text("<null/>", "</array></plist>"), false},
      {"left open", text("", "</array>"), false},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(withinAllocations(16 << 20, [&] { return !decodePlist(c.list); })) << c.name;
    EXPECT_FALSE(fitsReadBounds(c.list)) << c.name;
    EXPECT_EQ(isTooLargeToRead(c.list), c.isTooLarge) << c.name;
  }
  // A tenth of it is read whole.
  std::string xml = "<plist version=\"1.0\"><array>";
  for (int i = 0; i < 30000; ++i) xml += "<true/>";
  xml += "</array></plist>";
  const auto value = decodePlist(PlistData(xml.begin(), xml.end()));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->array()->size(), 30000u);
}

}  // namespace
}  // namespace platform
