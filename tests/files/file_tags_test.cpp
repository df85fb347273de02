// Finder tags as real extended attributes in the Finder's own format: the
// exact bytes written, reading what the Finder wrote, and the edit rules of
// typed names and colour toggles.

#include <sys/xattr.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "allocation_limit.h"
#include "binary_string_list.h"
#include "files/file_tags.h"
#include "files_fixture.h"
#include "platform/binary_plist_strings.h"
#include "platform/files.h"
#include "plistlib_reads.h"

namespace strandle {
namespace {

using Tag = FileTags::Tag;

std::vector<std::uint8_t> hex(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(
        static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return out;
}

// The binary property lists the Finder writes for ["Work"] and ["Red\n6", "Work"].
const auto kWork = hex(
    "62706c6973743030a10154576f726b080a0000000000000101000000000000000200000000000000000000000000"
    "00000f");
const auto kRedAndWork =
    hex("62706c6973743030a20102555265640a3654576f726b080b110000000000000101000000000000000300000000"
        "000000"
        "000000000000000016");

// What the Mac writes for ["Proj\0ect", "Red\n6"]: the name with a zero
// byte as ASCII, since every character is one; and the same list with the
// name as UTF-16.
const auto kProjASCII =
    hex("62706c6973743030a201025850726f6a00656374555265640a36080b1400000000000001010000000000000003"
        "0000000000000000000000000000001a");
const auto kProjUTF16 =
    hex("62706c6973743030a201026800500072006f006a0000006500630074555265640a36080b1c0000000000000101"
        "000000000000000300000000000000000000000000000022");

using testing_support::StringForm;
using testing_support::stringList;

class FileTagsTest : public FilesTest {
 protected:
  std::optional<std::vector<std::uint8_t>> raw(const std::string& path) {
    // Read straight from the Linux file, as another program would.
    const std::string name = std::string("user.") + FileTags::kAttribute;
    const ssize_t n = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (n < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    ::getxattr(path.c_str(), name.c_str(), bytes.data(), bytes.size());
    return bytes;
  }
  void setRaw(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string name = std::string("user.") + FileTags::kAttribute;
    ASSERT_EQ(::setxattr(path.c_str(), name.c_str(), bytes.data(), bytes.size(), 0), 0);
  }
  // How many lines the log holds.
  std::size_t logged() const { return mac_.logEntries().size(); }
  std::string file_ = makeFile("Documents/report.pdf");
};

TEST_F(FileTagsTest, StoredStringsParse) {
  struct Case {
    std::string stored;
    Tag tag;
  };
  const Case cases[] = {
      {"Work", {"Work", 0}}, {"Red\n6", {"Red", 6}},
      {"Red\n", {"Red", 0}}, {"Red\nsix", {"Red", 0}},
      {"A\n6\n2", {"A", 0}}, {"\n4", {"", 4}},
      {"B\n+3", {"B", 3}},   {"B\n-3", {"B", -3}},
      {"B\n+-3", {"B", 0}},  {"B\n99999999999999999999", {"B", 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tag::fromString(c.stored), c.tag) << c.stored;
  EXPECT_EQ((Tag{"Work", 0}).stored(), "Work");
  EXPECT_EQ((Tag{"Blue", 4}).stored(), "Blue\n4");
}

TEST_F(FileTagsTest, WritesTheFinderBytesAndReadsThemBack) {
  FileTags::write({{"Work", 0}}, file_);
  EXPECT_EQ(raw(file_), kWork);
  FileTags::write({{"Red", 6}, {"Work", 0}}, file_);
  EXPECT_EQ(raw(file_), kRedAndWork);
  EXPECT_EQ(FileTags::tags(file_), (std::vector<Tag>{{"Red", 6}, {"Work", 0}}));
  FileTags::write({}, file_);
  EXPECT_EQ(raw(file_), std::nullopt);
  EXPECT_TRUE(FileTags::tags(file_).empty());
}

TEST_F(FileTagsTest, UnreadableAttributesAreNoTags) {
  setRaw(file_, {'b', 'p', 'l', 'i', 's', 't'});
  EXPECT_TRUE(FileTags::tags(file_).empty());
  // A root that is not an array of strings.
  setRaw(file_, platform::encodePlist(platform::PlistArray{"A", 3}));
  EXPECT_TRUE(FileTags::tags(file_).empty());
  EXPECT_TRUE(FileTags::tags(home() + "/missing").empty());
  // A toggle starts over from no tags.
  FileTags::toggleColor(6, file_);
  EXPECT_EQ(FileTags::tags(file_), (std::vector<Tag>{{"Red", 6}}));
}

TEST_F(FileTagsTest, TypedNamesReplaceTheTags) {
  FileTags::write({{"Projekt", 0}, {"Urgent", 4}, {"Old", 0}}, file_);
  FileTags::setTags({"  red\t", "URGENT", "Neu", "neu", " ", "\u00E4rger", "\u00C4RGER"}, file_);
  EXPECT_EQ(FileTags::tags(file_),
            (std::vector<Tag>{{"Red", 6}, {"Urgent", 4}, {"Neu", 0}, {"\u00E4rger", 0}}));
  // An existing tag wins over a label of the same name.
  FileTags::write({{"red", 0}}, file_);
  FileTags::setTags({"RED"}, file_);
  EXPECT_EQ(FileTags::tags(file_), (std::vector<Tag>{{"red", 0}}));
  FileTags::setTags({}, file_);
  EXPECT_EQ(raw(file_), std::nullopt);
}

// Typed names lose the tab and every space separator of Unicode at their
// ends, never a line break; a name of nothing but those is no name, and a
// list of only such names removes every tag. The stored strings are read
// as written, since a line break in a name reads back as a colour's start.
TEST_F(FileTagsTest, TypedNamesAreTrimmedOfTheWhitespaceSetButNoLineBreak) {
  using Strings = std::vector<std::string>;
  const struct {
    const char* what;
    Strings typed;
    Strings stored;  // empty: the attribute removed
  } cases[] = {
      {"ideographic and no-break spaces",
       {"\u3000Work\u3000", "\u3000", "\u00A0Old"},
       {"Work", "Old"}},
      {"every kind of space before a label",
       {"\u2009red\u202F", "\t\u205FNeu\u1680"},
       {"Red\n6", "Neu"}},
      {"a repeat once trimmed", {"\u3000Work", "work\u00A0"}, {"Work"}},
      {"line breaks kept", {"\u3000\nWork\u3000", "Old\n\u3000"}, {"\nWork", "Old\n"}},
      {"only spaces and tabs", {"\u3000", "\t\u00A0 ", "\u2003"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileTags::write({{"Projekt", 0}}, file_);
    FileTags::setTags(c.typed, file_);
    const auto bytes = raw(file_);
    EXPECT_EQ(bytes ? platform::binaryPlistRootStrings(*bytes) : Strings{}, c.stored);
  }
}

// A typed name repeats an earlier one when their lower cases are equal,
// not when they merely fold alike.
TEST_F(FileTagsTest, ATypedNameRepeatsOnlyWhenItsLowerCaseDoes) {
  const struct {
    std::vector<std::string> typed;
    std::vector<Tag> stored;
  } cases[] = {
      {{"Stra\u00DFe", "STRASSE"}, {{"Stra\u00DFe", 0}, {"STRASSE", 0}}},
      {{"\uFB01le", "FILE"}, {{"\uFB01le", 0}, {"FILE", 0}}},  // the ligature "fi"
      {{"Work", "WORK"}, {{"Work", 0}}},
      {{"\u00C4rger", "\u00C4RGER"}, {{"\u00C4rger", 0}}},
  };
  for (const auto& c : cases) {
    FileTags::write({}, file_);
    FileTags::setTags(c.typed, file_);
    EXPECT_EQ(FileTags::tags(file_), c.stored) << c.typed.front();
  }
}

TEST_F(FileTagsTest, ToggleRemovesEveryTagOfTheColourOrAddsTheLabel) {
  FileTags::write({{"Red", 6}, {"Work", 0}, {"Fire", 6}}, file_);
  FileTags::toggleColor(6, file_);
  EXPECT_EQ(FileTags::tags(file_), (std::vector<Tag>{{"Work", 0}}));
  FileTags::toggleColor(6, file_);
  EXPECT_EQ(FileTags::tags(file_), (std::vector<Tag>{{"Work", 0}, {"Red", 6}}));
  FileTags::toggleColor(9, file_);  // past the label list: an unnamed tag
  EXPECT_EQ(FileTags::tags(file_).back(), (Tag{"", 9}));
}

// Names another program stored with a zero byte inside, as ASCII or as
// UTF-16: the property-list library reads the ASCII form cut at it and
// writes every form cut, yet they are read whole, each edit is carried out
// and what it keeps is written whole. Nothing is logged.
TEST_F(FileTagsTest, ANameWithAZeroByteIsReadAndWrittenWhole) {
  using Strings = std::vector<std::string>;
  const std::string projEct("Proj\0ect", 8);
  const std::string projSixEct("Proj\n6\0ect", 10);  // a colour part that is no integer
  const Strings projAndRed = {projEct, "Red\n6"};
  ASSERT_EQ(stringList(projAndRed), kProjASCII);
  const std::vector<Tag> projAndRedTags = {{projEct, 0}, {"Red", 6}};
  setRaw(file_, kProjUTF16);  // the name alone as UTF-16
  EXPECT_EQ(FileTags::tags(file_), projAndRedTags);
  const struct {
    const char* name;
    Strings stored;
    std::vector<Tag> read;
    std::function<void()> edit;
    std::optional<Strings> written;  // none: the attribute removed
  } edits[] = {
      {"Done unchanged", projAndRed, projAndRedTags,
       [&] {
         FileTags::setTags({projEct, "Red"}, file_);
       },
       projAndRed},
      {"a name added", projAndRed, projAndRedTags,
       [&] {
         FileTags::setTags({projEct, "Red", "Urgent"}, file_);
       },
       Strings{projEct, "Red\n6", "Urgent"}},
      {"red toggled off", projAndRed, projAndRedTags, [&] { FileTags::toggleColor(6, file_); },
       Strings{projEct}},
      {"blue toggled on", projAndRed, projAndRedTags, [&] { FileTags::toggleColor(4, file_); },
       Strings{projEct, "Red\n6", "Blue\n4"}},
      {"the field emptied", projAndRed, projAndRedTags, [&] { FileTags::setTags({}, file_); },
       std::nullopt},
      {"another name typed", projAndRed, projAndRedTags,
       [&] { FileTags::setTags({"Work"}, file_); }, Strings{"Work"}},
      {"only red kept", projAndRed, projAndRedTags, [&] { FileTags::setTags({"RED"}, file_); },
       Strings{"Red\n6"}},
      {"red toggled on beside a tag with no colour",
       {projSixEct, "Work"},
       {{"Proj", 0}, {"Work", 0}},
       [&] { FileTags::toggleColor(6, file_); },
       Strings{projSixEct, "Work", "Red\n6"}},
      {"Done unchanged beside a tag with no colour",
       {projSixEct, "Work"},
       {{"Proj", 0}, {"Work", 0}},
       [&] {
         FileTags::setTags({"Proj", "Work"}, file_);
       },
       Strings{projSixEct, "Work"}},
  };
  std::vector<std::vector<std::uint8_t>> written;
  nlohmann::json expected = nlohmann::json::array();
  for (const StringForm form : {StringForm::ascii, StringForm::utf16}) {
    SCOPED_TRACE(form == StringForm::ascii ? "ASCII" : "UTF-16");
    for (const auto& e : edits) {
      SCOPED_TRACE(e.name);
      setRaw(file_, stringList(e.stored, {.form = form}));
      ASSERT_EQ(FileTags::tags(file_), e.read);
      const std::size_t lines = logged();
      e.edit();
      const auto bytes = raw(file_);
      EXPECT_EQ(bytes ? platform::binaryPlistRootStrings(*bytes) : std::nullopt, e.written);
      EXPECT_EQ(logged(), lines);
      if (bytes && e.written) {
        written.push_back(*bytes);
        expected.push_back(*e.written);
      }
    }
  }
  EXPECT_EQ(testing_support::plistlibReads(written), expected);
  // Written directly, in the Mac's own bytes.
  FileTags::write(projAndRedTags, file_);
  EXPECT_EQ(raw(file_), kProjASCII);
}

// A list the library reads but whose tables lead astray (an object's offset
// into the list's header) may hold names read cut: an edit that keeps any of
// its tags writes nothing, one that keeps none is carried out.
TEST_F(FileTagsTest, AListThatCannotBeFollowedIsNeverWrittenCut) {
  auto stored = stringList({std::string("Proj\0ect", 8), "Red\n6"});
  stored[stored.size() - 32 - 2] = 0;  // the first string's offset
  setRaw(file_, stored);
  const std::vector<Tag> read = FileTags::tags(file_);
  ASSERT_EQ(read.size(), 2u);
  ASSERT_EQ(read[1], (Tag{"Red", 6}));
  const struct {
    const char* name;
    std::function<void()> edit;
    std::optional<std::vector<std::uint8_t>> written;
  } edits[] = {
      {"Done unchanged",
       [&] {
         FileTags::setTags({read[0].name, "Red"}, file_);
       },
       stored},
      {"red toggled off", [&] { FileTags::toggleColor(6, file_); }, stored},
      {"only red kept", [&] { FileTags::setTags({"Red"}, file_); }, stored},
      {"another name typed", [&] { FileTags::setTags({"Work"}, file_); }, kWork},
      {"the field emptied", [&] { FileTags::setTags({}, file_); }, std::nullopt},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    setRaw(file_, stored);
    e.edit();
    EXPECT_EQ(raw(file_), e.written);
  }
}

// Another program stored text past a second line feed, or after one where
// no colour stands: such a tag reads as its first line with no colour, and
// an edit that keeps it writes it back as it was stored. A string that gives
// the same name and colour when written anew is written anew.
TEST_F(FileTagsTest, TextPastTheLineBreakStaysWhileTheTagIsKept) {
  const struct {
    std::string stored;
    Tag read;
    std::string written;  // by Done with the name unchanged
  } cases[] = {
      {"two\nlines\n3", {"two", 0}, "two\nlines\n3"},
      {"line\nbreak", {"line", 0}, "line\nbreak"},
      {"Big\n99999999999999999999", {"Big", 0}, "Big\n99999999999999999999"},
      {"+x\n+4", {"+x", 4}, "+x\n4"},
      {"Work\n04", {"Work", 4}, "Work\n4"},
      {"Red\n", {"Red", 0}, "Red"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    setRaw(file_, platform::encodePlist(platform::PlistArray{c.stored}));
    ASSERT_EQ(FileTags::tags(file_), std::vector<Tag>{c.read});
    FileTags::setTags({c.read.name}, file_);
    EXPECT_EQ(raw(file_), platform::encodePlist(platform::PlistArray{c.written}));
  }
  const auto stored = platform::encodePlist(platform::PlistArray{"two\nlines\n3", "line\nbreak"});
  setRaw(file_, stored);
  ASSERT_EQ(FileTags::tags(file_), (std::vector<Tag>{{"two", 0}, {"line", 0}}));
  FileTags::setTags({"two", "line"}, file_);
  EXPECT_EQ(raw(file_), stored);
  FileTags::setTags({"LINE", "Work"}, file_);
  EXPECT_EQ(raw(file_), platform::encodePlist(platform::PlistArray{"line\nbreak", "Work"}));
  FileTags::toggleColor(6, file_);
  EXPECT_EQ(raw(file_),
            platform::encodePlist(platform::PlistArray{"line\nbreak", "Work", "Red\n6"}));
}

// A list whose references share objects, as the Mac's writer shares equal
// strings, is read as the Mac reads it, however larger than its file its
// tags are: 1,200 references to one name of 1,000 characters are 1,200
// tags, and a red-dot click adds red to them. Arrays of shared arrays hold
// no list of strings: no tags, read with little work, and an edit replaces
// them. (A list of strings past what a read may make, which every edit
// leaves as it is, needs an attribute larger than this file system holds:
// it is read from its bytes below.)
TEST_F(FileTagsTest, AListOfSharedReferencesIsReadAsTheMacReadsIt) {
  using testing_support::sharedReferences;
  using Strings = std::vector<std::string>;
  const std::string thousand(1000, 'y');

  setRaw(file_, sharedReferences({200, 200, 200}, std::string(100, 'x')));
  EXPECT_TRUE(testing_support::withinAllocations(1 << 20, [&] {
    if (!FileTags::tags(file_).empty()) return false;
    FileTags::toggleColor(6, file_);
    return FileTags::tags(file_) == std::vector<Tag>{{"Red", 6}};
  }));

  setRaw(file_, sharedReferences({1200}, thousand));
  EXPECT_EQ(FileTags::tags(file_), std::vector<Tag>(1200, Tag{thousand, 0}));
  FileTags::toggleColor(6, file_);
  Strings written(1200, thousand);
  written.push_back("Red\n6");
  const auto bytes = raw(file_);
  EXPECT_EQ(bytes ? platform::binaryPlistRootStrings(*bytes) : std::nullopt, written);
}

// A root whose elements are arrays is no list of names however many values
// they stand for: 172 bytes of arrays of 16 references, four deep, over 45
// references to one name (2.9 million values) took seconds and a gigabyte
// at each opening of the file's menu. Known at once, before any further
// element is made; an edit then replaces the attribute.
TEST_F(FileTagsTest, ARootHoldingAnythingButStringsIsNoListOfNamesAtOnce) {
  const auto list = testing_support::sharedReferences({16, 16, 16, 16, 45}, "x");
  EXPECT_EQ(list.size(), 172u);
  setRaw(file_, list);
  EXPECT_TRUE(testing_support::withinAllocations(1 << 20, [&] {
    if (!FileTags::tags(file_).empty()) return false;
    FileTags::toggleColor(6, file_);
    return FileTags::tags(file_) == std::vector<Tag>{{"Red", 6}};
  }));
}

// A list of names that would be read but for its size is left as it is by
// every edit, in either form: no tags to edit from, where an empty list
// would have a dot click or Done write over every tag. A list that is no
// list of names (a number among the strings, an entity the library does not
// know) is none at any size, and an edit starts from no tags. The home's
// file system holds a few kilobytes of attributes a file, so the lists are
// read where their bytes become tags.
TEST_F(FileTagsTest, AListOfNamesPastTheBoundIsLeftAsItIsInEitherForm) {
  using testing_support::arrayObject;
  using testing_support::binaryList;
  const std::string thousand(1000, 'z');
  // 40,000 references to a thousand characters, then `last`.
  const auto binary = [&](std::vector<std::uint8_t> last) {
    std::vector<int> references(40000, 1);
    std::vector<std::uint8_t> name = {0x5F, 0x11, 0x03, 0xE8};
    name.insert(name.end(), thousand.begin(), thousand.end());
    std::vector<std::vector<std::uint8_t>> objects = {{}, name};
    if (!last.empty()) {
      references.push_back(2);
      objects.push_back(last);
    }
    objects[0] = arrayObject(references);
    return binaryList(objects);
  };
  // 17,000 strings of a thousand characters, then `last`.
  const auto text = [&](const std::string& last) {
    std::string xml = "<plist version=\"1.0\"><array>";
    for (int i = 0; i < 17000; ++i) xml += "<string>" + thousand + "</string>";
    xml += last + "</array></plist>";
    return std::vector<std::uint8_t>(xml.begin(), xml.end());
  };
  const std::string two =
      "<plist version=\"1.0\"><array><string>Red\n6</string>"
      "<string>Work</string></array></plist>";
  const struct {
    const char* name;
    std::vector<std::uint8_t> list;
    std::optional<std::vector<Tag>> tags;  // none: left as it is
  } cases[] = {
      {"text: two names", std::vector<std::uint8_t>(two.begin(), two.end()),
       std::vector<Tag>{{"Red", 6}, {"Work", 0}}},
      {"binary: names past the bound", binary({}), std::nullopt},
      {"text: names past the bound", text(""), std::nullopt},
      {"binary: names past the bound and a number", binary({0x10, 0x07}), std::vector<Tag>{}},
      {"text: names past the bound and a number", text("<integer>7</integer>"), std::vector<Tag>{}},
      {"text: names past the bound and an entity the library does not know",
       text("<string>a&bogus;</string>"), std::vector<Tag>{}},
  };
  for (const auto& c : cases) EXPECT_EQ(FileTags::editableTagsIn(c.list), c.tags) << c.name;
}

// An edit never writes a list that its reader would refuse for its size:
// 15,768 references to one name of 1,000 characters are read whole, one
// tag more would pass what a read may make, so the edit leaves the list as
// it is and the log says why.
TEST_F(FileTagsTest, AnEditThatWouldPassWhatAReadMayMakeLeavesTheTagsAsTheyAre) {
  const std::string thousand(1000, 'y');
  const auto list = testing_support::sharedReferences({15768}, thousand);
  // The home's file system holds a few kilobytes of attributes a file; a
  // memory file system holds this list.
  char folder[] = "/dev/shm/strandle-tags-XXXXXX";
  if (!::mkdtemp(folder)) GTEST_SKIP() << "no memory file system";
  const std::string file = std::string(folder) + "/names.txt";
  std::ofstream(file) << "x";
  const std::string name = std::string("user.") + FileTags::kAttribute;
  if (::setxattr(file.c_str(), name.c_str(), list.data(), list.size(), 0) != 0) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "no file system here holds an attribute of " << list.size() << " bytes";
  }
  ASSERT_EQ(FileTags::tags(file).size(), 15768u);
  const std::size_t before = logged();
  FileTags::toggleColor(6, file);
  EXPECT_TRUE(raw(file) == list);
  EXPECT_EQ(FileTags::tags(file).size(), 15768u);
  const bool isTold = logged() == before + 1;
  EXPECT_TRUE(isTold);
  if (isTold) {
    EXPECT_EQ(mac_.logEntries().back().message,
              "the Finder tags of " + file +
                  " are left as they are: their list would take more than 64 MiB to read");
  }
  std::filesystem::remove_all(folder);
}

// A name stored as UTF-16 with a lone surrogate (units 0061 D800 0062) reads
// with U+FFFD in its place; every edit that keeps the tag (the dialog hands
// back its stored name) writes the same units back, and one that drops it
// writes the rest anew. A name typed with U+FFFD itself is another name.
TEST_F(FileTagsTest, ALoneSurrogateInANameIsWrittenBackAsStored) {
  using Strings = std::vector<std::string>;
  const std::string stored =
      "a\xED\xA0\x80"
      "b";  // the lone surrogate as the list's reader keeps it
  const std::string shown = "a\uFFFDb";
  // The Mac's bytes for [a<D800>b, "Red\n6"] and for [a<D800>b + "\n4"].
  const auto storedAndRed =
      hex("62706c6973743030a20102630061d8000062555265640a36080b1200000000000001010000000000000003"
          "00000000000000000000000000000018");
  const auto storedBlue =
      hex("62706c6973743030a101650061d8000062000a0034080a0000000000000101000000000000000200000000"
          "000000000000000000000015");
  const struct {
    const char* name;
    std::vector<std::uint8_t> list;
    std::vector<Tag> read;
    std::function<void()> edit;
    std::optional<Strings> written;  // none: the attribute removed
  } edits[] = {
      {"Done unchanged",
       storedAndRed,
       {{shown, 0}, {"Red", 6}},
       [&] {
         FileTags::setTags({stored, "Red"}, file_);
       },
       Strings{stored, "Red\n6"}},
      {"U+FFFD typed in its place",
       storedAndRed,
       {{shown, 0}, {"Red", 6}},
       [&] {
         FileTags::setTags({shown, "Red"}, file_);
       },
       Strings{shown, "Red\n6"}},
      {"a name added",
       storedAndRed,
       {{shown, 0}, {"Red", 6}},
       [&] {
         FileTags::setTags({stored, "Red", "Work"}, file_);
       },
       Strings{stored, "Red\n6", "Work"}},
      {"red toggled off",
       storedAndRed,
       {{shown, 0}, {"Red", 6}},
       [&] { FileTags::toggleColor(6, file_); },
       Strings{stored}},
      {"blue toggled on",
       storedAndRed,
       {{shown, 0}, {"Red", 6}},
       [&] { FileTags::toggleColor(4, file_); },
       Strings{stored, "Red\n6", "Blue\n4"}},
      {"only red kept",
       storedAndRed,
       {{shown, 0}, {"Red", 6}},
       [&] { FileTags::setTags({"Red"}, file_); },
       Strings{"Red\n6"}},
      {"red toggled on beside a blue one",
       storedBlue,
       {{shown, 4}},
       [&] { FileTags::toggleColor(6, file_); },
       Strings{stored + "\n4", "Red\n6"}},
      {"its blue toggled off",
       storedBlue,
       {{shown, 4}},
       [&] { FileTags::toggleColor(4, file_); },
       std::nullopt},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    setRaw(file_, e.list);
    ASSERT_EQ(FileTags::tags(file_), e.read);
    e.edit();
    const auto bytes = raw(file_);
    EXPECT_EQ(bytes ? platform::binaryPlistRootStrings(*bytes) : std::nullopt, e.written);
  }
  // Done with nothing changed leaves the Mac's bytes as they were.
  setRaw(file_, storedAndRed);
  FileTags::setTags({stored, "Red"}, file_);
  EXPECT_EQ(raw(file_), storedAndRed);
}

}  // namespace
}  // namespace strandle
