#pragma once
// Finder tags of a file, kept where the Finder keeps them: the extended
// attribute "com.apple.metadata:_kMDItemUserTags", a binary property list
// whose root is an array of strings, one per tag: the name alone, or the
// name, a line feed and the Finder colour number. An empty list removes the
// attribute. No state: every operation reads the attribute anew, so tags the
// Finder changed meanwhile are kept. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace strandle {

struct FileTags {
  static constexpr const char* kAttribute = "com.apple.metadata:_kMDItemUserTags";
  // The colour numbers in the order of the dot row: red, orange, yellow,
  // green, blue, purple, gray.
  static constexpr int colorOrder[7] = {6, 7, 5, 2, 4, 3, 1};

  struct Tag {
    std::string name;
    std::int64_t color = 0;  // 0: no colour
    // The stored string, when writing the tag anew would change it: a
    // colour part that is no integer ("two\nlines\n3"), or a lone surrogate
    // of a name stored as UTF-16 (held in the form the list's reader keeps
    // it in; the name shows U+FFFD). A tag kept as it was read is written
    // back so; any other is written anew.
    std::optional<std::string> readFrom;
    // The stored list could not be followed to its strings, and the
    // property-list library may have read this one cut at a zero byte: no
    // list holding the tag is written.
    bool readCut = false;

    Tag() = default;
    Tag(std::string name, std::int64_t color) : name(std::move(name)), color(color) {}
    // One stored string: split at the first line feed; a colour that is not
    // a decimal integer is 0.
    static Tag fromString(const std::string& stored);
    std::string stored() const;
    // The name as stored: `name`, or the part of `readFrom` before its first
    // line feed, a lone surrogate kept. The Tags… dialog's token of the tag
    // carries it, so that the tag is written back as it was.
    std::string storedName() const;
    // Equal names and colours, however each was read.
    friend bool operator==(const Tag& a, const Tag& b) {
      return a.name == b.name && a.color == b.color;
    }
  };

  // The file's tags in stored order; none when it has none or they cannot be
  // read (also when their list is too large to read: see `editableTagsIn`).
  static std::vector<Tag> tags(const std::string& path);
  // The tags an edit starts from, read from the attribute's bytes: none
  // when they are a list of strings, binary or text, that would be read
  // were it not for its size, which an edit must leave as it is; an empty
  // list when they are no list of strings or cannot be read.
  static std::optional<std::vector<Tag>> editableTagsIn(const std::vector<std::uint8_t>& bytes);
  // Replaces the attribute (removes it for an empty list). A list that
  // cannot be serialised whole (a name that may have been read cut, text
  // that is not UTF-8) changes nothing, as a refused write does; neither is
  // reported. Nor does a list too large for its reader to read back, which
  // the log tells.
  static void write(const std::vector<Tag>& tags, const std::string& path);
  // The typed names replace the file's tags: trimmed of the whitespace set
  // (line breaks stay), empty names and names whose lower-cased forms were
  // typed before dropped, an existing tag (its stored name, ignoring case)
  // kept as read, a label name taking its colour.
  static void setTags(const std::vector<std::string>& names, const std::string& path);
  // Removes every tag of colour `color`, or adds one named after its label.
  static void toggleColor(std::int64_t color, const std::string& path);
  // The Finder label name of a colour number; empty past the list's end.
  static std::string labelName(std::int64_t color);

 private:
  // The tags as an edit starts from them (`editableTagsIn` of the attribute).
  static std::optional<std::vector<Tag>> editableTags(const std::string& path);
  static void logLeftAsItIs(const std::string& path);
};

}  // namespace strandle
