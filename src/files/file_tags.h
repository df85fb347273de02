#pragma once
// Finder tags of a file, kept where the Finder keeps them: the extended
// attribute "com.apple.metadata:_kMDItemUserTags", a binary property list
// whose root is an array of strings, one per tag: the name alone, or the
// name, a line feed and the Finder colour number. An empty list removes the
// attribute. No state: every operation reads the attribute anew, so tags the
// Finder changed meanwhile are kept. Main thread.

#include <cstdint>
#include <string>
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

    // One stored string: split at the first line feed; a colour that is not
    // a decimal integer is 0.
    static Tag fromString(const std::string& stored);
    std::string stored() const;
    friend bool operator==(const Tag&, const Tag&) = default;
  };

  // The file's tags in stored order; none when it has none or they cannot be
  // read. A name holding a zero byte may read cut at it (see setTags).
  static std::vector<Tag> tags(const std::string& path);
  // Replaces the attribute (removes it for an empty list); a refused write
  // changes nothing and is not reported. A name holding a zero byte, which
  // the property-list library would cut, is not written: the attribute
  // stays as it is, and the log says so.
  static void write(const std::vector<Tag>& tags, const std::string& path);
  // The typed names replace the file's tags: trimmed, empty and repeated
  // (ignoring case) names dropped, an existing tag kept as stored, a label
  // name taking its colour. When the file's tags could not be read whole
  // (another program stored a name with a zero byte inside), this and
  // toggleColor leave them as they are, and the log says so.
  static void setTags(const std::vector<std::string>& names, const std::string& path);
  // Removes every tag of colour `color`, or adds one named after its label.
  static void toggleColor(std::int64_t color, const std::string& path);
  // The Finder label name of a colour number; empty past the list's end.
  static std::string labelName(std::int64_t color);

 private:
  struct Reading {
    std::vector<Tag> tags;
    bool isWhole = true;  // false: some name read cut
  };
  static Reading read(const std::string& path);
  static void keptAsTheyAre(const std::string& path, const std::string& reason);
};

}  // namespace strandle
