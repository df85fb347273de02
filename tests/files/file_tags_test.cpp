// Finder tags as real extended attributes in the Finder's own format: the
// exact bytes written, reading what the Finder wrote, and the edit rules of
// typed names and colour toggles.

#include <sys/xattr.h>

#include <functional>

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
  // The log lines that say an edit left the file's tags alone.
  std::size_t keptLines() const {
    std::size_t n = 0;
    for (const auto& entry : mac_.logEntries())
      if (entry.category == "Diagnostics" &&
          entry.message.starts_with("tags of " + file_ + " left as they are: "))
        ++n;
    return n;
  }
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
// library reads the Mac's ASCII form cut at it and writes every form cut, so
// no edit stores it cut: the file's tags stay as they are, and the log says so.
TEST_F(FileTagsTest, ANameWithAZeroByteIsNeverStoredCut) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> stored;
    std::string shown;  // the name as read
  } forms[] = {
      {"ASCII", kProjASCII, "Proj"},
      {"UTF-16", kProjUTF16, std::string("Proj\0ect", 8)},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    setRaw(file_, form.stored);
    ASSERT_EQ(FileTags::tags(file_), (std::vector<Tag>{{form.shown, 0}, {"Red", 6}}));
    const std::vector<std::string> shown = {form.shown, "Red"};
    const struct {
      const char* name;
      std::function<void()> edit;
    } edits[] = {
        {"Done unchanged", [&] { FileTags::setTags(shown, file_); }},
        {"a name added",
         [&] {
           FileTags::setTags({form.shown, "Red", "Urgent"}, file_);
         }},
        {"red toggled off", [&] { FileTags::toggleColor(6, file_); }},
        {"blue toggled on", [&] { FileTags::toggleColor(4, file_); }},
    };
    for (const auto& e : edits) {
      SCOPED_TRACE(e.name);
      const std::size_t lines = keptLines();
      e.edit();
      EXPECT_EQ(raw(file_), form.stored);
      EXPECT_EQ(keptLines(), lines + 1);
    }
  }
  // Read cut, the names are not known: even clearing the field keeps them.
  setRaw(file_, kProjASCII);
  FileTags::setTags({}, file_);
  EXPECT_EQ(raw(file_), kProjASCII);

  // A name written directly: the old value stays.
  FileTags::write({{"Work", 0}}, file_);
  FileTags::write({{std::string("A\0B", 3), 0}}, file_);
  EXPECT_EQ(raw(file_), kWork);
}

}  // namespace
}  // namespace strandle
