// Finder tags as real extended attributes in the Finder's own format: the
// exact bytes written, reading what the Finder wrote, and the edit rules of
// typed names and colour toggles.

#include <sys/xattr.h>

#include <functional>

#include "ascii_plist.h"
#include "files/file_tags.h"
#include "files_fixture.h"
#include "platform/files.h"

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

using testing_support::asciiList;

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

// A name another program stored with a zero byte inside: the property-list
// library reads the Mac's ASCII form cut at it and writes every form cut.
// An edit whose list keeps that name writes nothing, as a list that cannot
// be serialised; one whose list drops it is carried out. Nothing is logged.
TEST_F(FileTagsTest, ANameWithAZeroByteIsNeverStoredCut) {
  using Bytes = std::optional<std::vector<std::uint8_t>>;
  const struct {
    const char* name;
    std::vector<std::uint8_t> stored;
    std::string shown;  // the name as read
  } forms[] = {
      {"ASCII", kProjASCII, "Proj"},
      {"UTF-16", kProjUTF16, std::string("Proj\0ect", 8)},
  };
  ASSERT_EQ(asciiList({std::string("Proj\0ect", 8), "Red\n6"}), kProjASCII);
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    setRaw(file_, form.stored);
    ASSERT_EQ(FileTags::tags(file_), (std::vector<Tag>{{form.shown, 0}, {"Red", 6}}));
    const struct {
      const char* name;
      std::function<void()> edit;
      Bytes stored;
    } edits[] = {
        {"Done unchanged",
         [&] {
           FileTags::setTags({form.shown, "Red"}, file_);
         },
         form.stored},
        {"a name added",
         [&] {
           FileTags::setTags({form.shown, "Red", "Urgent"}, file_);
         },
         form.stored},
        {"red toggled off", [&] { FileTags::toggleColor(6, file_); }, form.stored},
        {"blue toggled on", [&] { FileTags::toggleColor(4, file_); }, form.stored},
        {"the field emptied", [&] { FileTags::setTags({}, file_); }, std::nullopt},
        {"another name typed", [&] { FileTags::setTags({"Work"}, file_); }, kWork},
        {"only red kept", [&] { FileTags::setTags({"RED"}, file_); },
         platform::encodePlist(platform::PlistArray{"Red\n6"})},
    };
    for (const auto& e : edits) {
      SCOPED_TRACE(e.name);
      setRaw(file_, form.stored);
      const std::size_t lines = logged();
      e.edit();
      EXPECT_EQ(raw(file_), e.stored);
      EXPECT_EQ(logged(), lines);
    }
  }
  // A tag whose colour the library read before the cut: the click on its
  // dot removes it, and with it the name.
  setRaw(file_, asciiList({std::string("Proj\n6\0ect", 10), "Work"}));
  ASSERT_EQ(FileTags::tags(file_), (std::vector<Tag>{{"Proj", 6}, {"Work", 0}}));
  FileTags::toggleColor(6, file_);
  EXPECT_EQ(raw(file_), kWork);

  // A name written directly: the old value stays.
  FileTags::write({{"Work", 0}}, file_);
  FileTags::write({{std::string("A\0B", 3), 0}}, file_);
  EXPECT_EQ(raw(file_), kWork);
}

// Another program stored text past a second line feed, or after one where
// no colour stands: such a tag reads as its first line with no colour, and
// an edit that keeps it writes it back as it was stored.
TEST_F(FileTagsTest, TextPastTheLineBreakStaysWhileTheTagIsKept) {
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

}  // namespace
}  // namespace strandle
