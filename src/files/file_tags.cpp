#include "files/file_tags.h"

#include <algorithm>
#include <charconv>

#include "base/program_log.h"
#include "platform/binary_plist_strings.h"
#include "platform/files.h"
#include "platform/natural_order.h"
#include "platform/platform.h"
#include "platform/plist.h"
#include "platform/read_bounds.h"
#include "platform/whitespace.h"
#include "platform/workspace.h"

namespace strandle {

namespace {

// Typed names match tags and labels without regard to case, for every script.
std::string folded(const std::string& s) {
  return platform::caseFolded(s);
}

}  // namespace

FileTags::Tag FileTags::Tag::fromString(const std::string& stored) {
  // A name stored as UTF-16 can hold a lone surrogate, which the list's
  // reader keeps in a form of its own: shown as U+FFFD, stored as it was.
  const std::string text = platform::withLoneSurrogatesReplaced(stored);
  const auto newline = text.find('\n');
  Tag tag{text.substr(0, newline), 0};
  if (text != stored) tag.readFrom = stored;
  if (newline == std::string::npos) return tag;
  const std::string rest = text.substr(newline + 1);
  const char* first = rest.data();
  const char* last = rest.data() + rest.size();
  if (first != last && *first == '+') ++first;
  std::int64_t value = 0;
  bool integer = false;
  if (first != last && !(first != rest.data() && *first == '-')) {
    const auto [end, error] = std::from_chars(first, last, value);
    integer = error == std::errc() && end == last;
  }
  if (integer) {
    tag.color = value;
  } else if (!rest.empty()) {
    tag.readFrom = stored;  // the name and colour leave text out: kept to be written back
  }
  return tag;
}

std::string FileTags::Tag::stored() const {
  if (readFrom) return *readFrom;
  return color == 0 ? name : name + "\n" + std::to_string(color);
}

std::string FileTags::Tag::storedName() const {
  if (!readFrom) return name;
  return readFrom->substr(0, readFrom->find('\n'));
}

std::vector<FileTags::Tag> FileTags::tags(const std::string& path) {
  return editableTags(path).value_or(std::vector<Tag>{});
}

std::optional<std::vector<FileTags::Tag>> FileTags::editableTags(const std::string& path) {
  const auto bytes = platform::Platform::current().fileSystem().extendedAttribute(path, kAttribute);
  if (!bytes) return std::vector<Tag>{};
  return editableTagsIn(*bytes);
}

std::optional<std::vector<FileTags::Tag>> FileTags::editableTagsIn(
    const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return std::vector<Tag>{};
  // A binary list is read as a list of strings at once, each string whole:
  // the library ends an ASCII string at a zero byte, which a name can hold,
  // and would make every value that shared references stand for before the
  // root is known to hold strings.
  const bool binary = platform::isBinaryPlist(bytes);
  if (binary) {
    using enum platform::BinaryPlistRootStrings::Outcome;
    auto list = platform::readBinaryPlistRootStrings(bytes);
    switch (list.outcome) {
      case read: {
        std::vector<Tag> out;
        for (const std::string& s : list.strings) out.push_back(Tag::fromString(s));
        return out;
      }
      // A root that holds anything but strings is no list of names, however
      // many values its other elements would stand for.
      case notStrings:
        return std::vector<Tag>{};
      // A list of strings that is valid but larger than a read may make: no
      // tags shown, and none to edit, since an edit would write over them.
      case tooLarge:
        return std::nullopt;
      case notFollowed:
        break;
    }
  }
  // A text list cannot hold the byte. When a binary list's tables cannot be
  // followed to its strings, the library may read it, any name may be cut,
  // and none is stored so.
  const auto list = platform::decodePlist(bytes);
  // A list of strings in text that is valid but larger than a read may
  // make is left as the binary one is.
  if (!list && platform::isTooLargeToRead(bytes, platform::PlistRoot::arrayOfStrings))
    return std::nullopt;
  if (!list || !list->array()) return std::vector<Tag>{};
  std::vector<Tag> out;
  for (const platform::PlistValue& v : *list->array()) {
    const auto s = v.string();
    if (!s) return std::vector<Tag>{};  // not an array of strings
    out.push_back(Tag::fromString(*s));
    out.back().readCut = binary;
  }
  return out;
}

void FileTags::write(const std::vector<Tag>& tags, const std::string& path) {
  auto& files = platform::Platform::current().fileSystem();
  if (tags.empty()) {
    files.removeExtendedAttribute(path, kAttribute);
    return;
  }
  std::vector<std::string> strings;
  for (const Tag& t : tags) {
    if (t.readCut) return;  // its whole name is not known: it cannot be serialised
    strings.push_back(t.stored());
  }
  // Lists the library holds keep its bytes. It cuts a string at a zero byte
  // and holds no lone surrogate: such a list is written by the platform's
  // own writer.
  auto bytes = platform::encodePlistExactly(platform::PlistArray(strings.begin(), strings.end()),
                                            platform::PlistFormat::binary);
  if (!bytes) bytes = platform::encodeBinaryPlistStrings(strings);
  if (!bytes) return;
  // A list that its reader would refuse for its size is not written: the
  // tags would show as none and no edit could change them again.
  if (platform::binaryPlistRootStringsTooLarge(*bytes)) return logLeftAsItIs(path);
  files.setExtendedAttribute(path, kAttribute, *bytes);
}

void FileTags::logLeftAsItIs(const std::string& path) {
  logDiagnostics("the Finder tags of " + path +
                 " are left as they are: their list would take more than " +
                 std::to_string(platform::kReadBound >> 20) + " MiB to read");
}

std::string FileTags::labelName(std::int64_t color) {
  const auto labels = platform::Platform::current().workspace().fileLabels();
  if (color < 0 || static_cast<std::size_t>(color) >= labels.size()) return {};
  return labels[static_cast<std::size_t>(color)];
}

void FileTags::setTags(const std::vector<std::string>& names, const std::string& path) {
  const auto read = editableTags(path);
  if (!read) return logLeftAsItIs(path);
  const std::vector<Tag>& current = *read;
  const auto labels = platform::Platform::current().workspace().fileLabels();
  std::vector<std::string> kept;
  std::vector<std::string> seen;
  for (const std::string& typed : names) {
    std::string name(platform::trimmedOfWhitespace(typed));
    if (name.empty()) continue;
    const std::string key = platform::lowercased(name);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    kept.push_back(std::move(name));
  }
  std::vector<Tag> result;
  for (const std::string& name : kept) {
    const std::string key = folded(name);
    const auto existing = std::find_if(current.begin(), current.end(),
                                       [&](const Tag& t) { return folded(t.storedName()) == key; });
    if (existing != current.end()) {
      result.push_back(*existing);
      continue;
    }
    std::optional<Tag> label;
    for (const int color : colorOrder) {
      if (static_cast<std::size_t>(color) < labels.size() &&
          folded(labels[static_cast<std::size_t>(color)]) == key) {
        label = Tag{labels[static_cast<std::size_t>(color)], color};
        break;
      }
    }
    result.push_back(label.value_or(Tag{name, 0}));
  }
  write(result, path);
}

void FileTags::toggleColor(std::int64_t color, const std::string& path) {
  auto read = editableTags(path);
  if (!read) return logLeftAsItIs(path);
  std::vector<Tag>& current = *read;
  const auto hasColor = [color](const Tag& t) { return t.color == color; };
  if (std::any_of(current.begin(), current.end(), hasColor)) {
    std::erase_if(current, hasColor);
  } else {
    current.push_back(Tag{labelName(color), color});
  }
  write(current, path);
}

}  // namespace strandle
