// The measure of a list in text walks it by the property-list library's own
// rules: a text it measures is one the library parses, to the same kind of
// root, and one it refuses is one the library refuses, quirks and all.

#include "platform/xml_plist_measure.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>

#include "platform/plist.h"
#include "platform/read_bounds.h"

namespace platform {
namespace {

// Whether the library parses the text, as decodePlist hands it over.
bool libraryParses(const std::string& text) {
  // Starts null, so that a list the library refuses is told by the node alone; the call's return
  // value is not looked at.
  plist_t node = nullptr;
  // The size goes along with the pointer, so a zero byte inside a text does not end it early. The
  // cases with a zero byte depend on this.
  plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &node);
  const bool parses = node != nullptr;
  plist_free(node);
  return parses;
}

// An empty optional means that the measure refuses the text. Building the data from iterators
// keeps zero bytes, so the measure sees the same bytes as libraryParses.
std::optional<XmlPlistMeasure> measured(const std::string& text) {
  return measureXmlPlist(PlistData(text.begin(), text.end()));
}

// Some rows come in pairs that pin one rule from both sides. A character reference may have eight
// characters between the ampersand and the semicolon, the # included: "#0000065" passes and
// "#00000065", with nine, does not. A named entity is matched by its start, so "&ltx;" passes. An
// entity must also end before a comment splits the text: "a&b<!-- -->;" is refused, yet an
// ampersand that is the last byte before the comment is let through.
TEST(XmlPlistMeasureTest, ATextIsMeasuredExactlyWhenTheLibraryParsesIt) {
  const std::string p = "<plist version=\"1.0\">";
  // Most rows put one odd piece between this opening and the end below, so that the piece alone
  // decides whether the text parses.
  const std::string array = p + "<array>";
  const std::string end = "</array></plist>";
  // Built by count, because appending the literal "\0" as a C string would add nothing.
  const std::string zero(1, '\0');
  // In the rows about keys, a key waits for the next value of its own dictionary. In
  // <key>a</key><key>b</key> the second key is the value of a. A key still waiting when its
  // dictionary ends is dropped and not handed to the outer one, so a value that follows there has
  // no key and the text is refused.
  const struct {
    const char* name;
    // A std::string and not a C string, since some rows hold a zero byte.
    std::string text;
    // The answer expected of the library and of the measure alike.
    bool parses;
  } cases[] = {
      // Around the list.
      {"a declaration, a document type and a comment",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//A//B\" \"x.dtd\">\n<!-- c -->" +
           array + end,
       true},
      {"a document type with an internal subset",
       "<!DOCTYPE plist [<!ENTITY a \"]>\">]>" + array + end, true},
      {"a declaration whose quotes hold its end", "<?xml a=\"?>\"?>" + array + end, true},
      {"a declaration not closed", "<?xml version=\"1.0\"" + array + end, false},
      {"a comment not closed", "<!-- c " + array + end, false},
      {"a special tag the library does not know", "<!ELEMENT a>" + array + end, false},
      {"under eight bytes", "<true/>", false},
      {"eight bytes", "<true/> ", true},
      {"no value", p + "</plist>", false},
      {"an empty plist element", p + "<plist/>", false},
      {"only a comment", "<!-- nothing here -->", false},
      {"text before the list", "x" + array + end, false},
      // What ends the read.
      {"a Boolean as the whole list, then anything", "<true/><bogus>", true},
      {"text after the root", array + "</array>stray", true},
      {"a second plist element after the root", p + "<array/></plist><plist><bogus/>", true},
      {"an empty dictionary as the root, holding what follows",
       p + "<dict/><key>a</key><string>b</string></plist>", true},
      {"an empty dictionary as the root, a value with no key after it",
       p + "<dict/><string>b</string></plist>", false},
      {"the root's end tag closing nothing after an empty root", p + "<array/></array></plist>",
       false},
      // Tags.
      {"an end tag for another element", array + "</dict></plist>", false},
      {"an end tag of a value outside its value", array + "</string>" + end, false},
      {"an element no reader knows", array + "<null/>" + end, false},
      {"a tag that is not closed", array + "<true" + end, false},
      {"attributes in quotes that hold a bracket", array + "<true a=\"<>\"/>" + end, true},
      {"a space before the slash of an empty tag", array + "<true / >" + end, false},
      {"a space before the slash and an end tag", array + "<true / ></true>" + end, true},
      {"a name cut at a zero byte", array + "<true" + zero + "x/>" + end, true},
      {"an end tag with white space", array + "<string>a</string >" + end, true},
      {"an end tag longer than its name", array + "<string>a</stringx>" + end, false},
      {"a tag inside a value", array + "<string>a<b/></string>" + end, false},
      {"text between values", array + "<true/>x<true/>" + end, false},
      {"text inside a Boolean", array + "<true>yes</true>" + end, true},
      // Keys.
      {"a dictionary's value with no key", p + "<dict><string>x</string></dict></plist>", false},
      {"an empty key, which is a string", p + "<dict><key/><true/></dict></plist>", false},
      {"a key after a key, which is its value", p + "<dict><key>a</key><key>b</key></dict></plist>",
       true},
      {"a key with no value, which is dropped", p + "<dict><key>a</key></dict></plist>", true},
      {"a key dropped at its dictionary's end",
       p + "<dict><key>a</key><dict><key>b</key></dict><true/></dict></plist>", false},
      {"a key in an array, which is a string", array + "<key>a</key>" + end, true},
      {"one key twice", p + "<dict><key>a</key><true/><key>a</key><false/></dict></plist>", true},
      // Text of strings and keys.
      {"an entity the library does not know", array + "<string>a&bogus;b</string>" + end, false},
      {"the entities it knows", array + "<string>&lt;&gt;&amp;&apos;&quot;</string>" + end, true},
      {"an entity known by its start", array + "<string>&ltx;&amp2;</string>" + end, true},
      {"an empty entity", array + "<string>a&;</string>" + end, false},
      {"an entity with no end", array + "<string>a&amp b</string>" + end, false},
      {"an ampersand as the last byte", array + "<string>a&</string>" + end, true},
      {"an ampersand as the last byte before a comment",
       array + "<string>a&<!-- -->b</string>" + end, true},
      {"an ampersand before a comment", array + "<string>a&b<!-- -->;</string>" + end, false},
      {"an entity in a key", p + "<dict><key>a&bogus;</key><true/></dict></plist>", false},
      {"an entity past a zero byte", array + "<string>a" + zero + "&bogus;</string>" + end, true},
      {"an entity cut by a zero byte", array + "<string>&am" + zero + "p;</string>" + end, false},
      {"an entity in a character data section",
       array + "<string><![CDATA[&bogus;]]></string>" + end, true},
      {"a section not closed", array + "<string><![CDATA[a</string>" + end, false},
      {"an entity in a number's text", array + "<integer>&bogus;</integer>" + end, true},
      // Character references.
      {"decimal and hexadecimal", array + "<string>&#65;&#x41;&#X1F600;</string>" + end, true},
      {"the first and the last character",
       array + "<string>&#1;&#x10FFFF;&#1114111;</string>" + end, true},
      {"no character", array + "<string>&#0;</string>" + end, false},
      {"past the last character", array + "<string>&#x110000;</string>" + end, false},
      {"a negative number", array + "<string>&#-65;</string>" + end, false},
      {"a sign and white space", array + "<string>&# +65;</string>" + end, true},
      {"a hexadecimal prefix", array + "<string>&#x0x41;</string>" + end, true},
      {"no digits", array + "<string>&#x;&#;</string>" + end, false},
      {"letters after the digits", array + "<string>&#65a;</string>" + end, false},
      {"more than eight characters", array + "<string>&#00000065;</string>" + end, false},
      {"eight characters", array + "<string>&#0000065;</string>" + end, true},
  };
  for (const auto& c : cases) {
    // The table is checked against the linked library first. If the library's rules differ from a
    // row, the test stops here and the measure is not blamed for it; a new quirk has to be entered
    // in the table and in the measure together.
    ASSERT_EQ(libraryParses(c.text), c.parses) << c.name;
    const auto measure = measured(c.text);
    // Only acceptance is compared here; what the measure says of the root and of the depth is left
    // to the tests below.
    EXPECT_EQ(measure.has_value(), c.parses) << c.name;
  }
}

// What the root is, as the library makes it: a reader of one kind of list
// keeps a list too large to read only when it is of its kind.
TEST(XmlPlistMeasureTest, TheRootIsToldAsTheLibraryMakesIt) {
  const std::string p = "<plist version=\"1.0\">";
  // Both flags are false for a root of any other kind, such as a lone string or an array that
  // mixes strings with numbers or arrays. Such a text is still measured.
  const struct {
    const char* name;
    std::string text;
    bool isDictionary;
    // True for an empty array too, as nothing in it is of another kind. Keys in an array count as
    // strings, and so do values that follow an empty array as the root, because the library puts
    // them into that array.
    bool isArrayOfStrings;
  } cases[] = {
      {"a dictionary", p + "<dict><key>a</key><string>b</string></dict></plist>", true, false},
      {"an empty dictionary", p + "<dict/></plist>", true, false},
      {"strings", p + "<array><string>a</string><string/></array></plist>", false, true},
      {"keys in an array", p + "<array><key>a</key><key/></array></plist>", false, true},
      {"an empty array", p + "<array></array></plist>", false, true},
      {"strings after an empty array", p + "<array/><string>a</string></plist>", false, true},
      {"a string and an array of strings",
       p + "<array><string>a</string><array><string>b</string></array></array></plist>", false,
       false},
      {"a string and a number", p + "<array><string>a</string><integer>1</integer></array></plist>",
       false, false},
      {"a string alone", p + "<string>a</string></plist>", false, false},
  };
  for (const auto& c : cases) {
    const auto measure = measured(c.text);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(measure) << c.name;
    EXPECT_EQ(measure->isDictionary, c.isDictionary) << c.name;
    EXPECT_EQ(measure->isArrayOfStrings, c.isArrayOfStrings) << c.name;
  }
}

// Every array and dictionary counts as a level, an empty one and an empty
// root holding what follows too, as the binary measure counts them.
TEST(XmlPlistMeasureTest, EveryArrayAndDictionaryIsALevel) {
  // Builds a list whose root and inner arrays make exactly kMostNesting levels, with the given
  // piece in the innermost one.
  const auto nested = [](const std::string& root, const std::string& inside) {
    std::string xml = "<plist>" + root;
    // Counts from 1 because the root is a level already. Were the bound 3, two arrays would be
    // opened here, and an <array/> placed inside them would be the fourth level.
    for (std::uint64_t i = 1; i < kMostNesting; ++i) xml += "<array>";
    xml += inside;
    for (std::uint64_t i = 1; i < kMostNesting; ++i) xml += "</array>";
    // A root written as <array/> has closed itself. An end tag for it would close nothing, and the
    // text would be refused, as a row of the first test shows.
    return xml + (root == "<array>" ? "</array>" : "") + "</plist>";
  };
  const struct {
    const char* name;
    std::string text;
    // The depth expected, which may lie past the bound: the measure reports such a depth and does
    // not refuse the text.
    std::uint64_t nesting;
  } cases[] = {
      {"a string at the bound", nested("<array>", "<string>x</string>"), kMostNesting},
      {"an empty array past it", nested("<array>", "<array/>"), kMostNesting + 1},
      {"an empty root past it", nested("<array/>", "<array/>"), kMostNesting + 1},
  };
  for (const auto& c : cases) {
    const auto measure = measured(c.text);
    // Holds for the rows past the bound as well, so a list that is too deep can be told from one
    // that is malformed.
    ASSERT_TRUE(measure) << c.name;
    EXPECT_EQ(measure->nesting, c.nesting) << c.name;
    // The bound itself still fits: a depth of kMostNesting is let through and one level more is
    // not. Both ways of writing the extra level must fail here, or a list could go deeper than the
    // bound by means of empty elements.
    EXPECT_EQ(fitsReadBounds(PlistData(c.text.begin(), c.text.end())), c.nesting <= kMostNesting)
        << c.name;
  }
}

}  // namespace
}  // namespace platform
