#include "platform/xml_plist_measure.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/read_bounds.h"

namespace platform {

namespace {

constexpr auto npos = std::string_view::npos;

// White space as the library skips it around tags.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// White space as the C library's number reader skips it.
bool isNumberSpace(char c) {
  return isSpace(c) || c == '\v' || c == '\f';
}

std::uint64_t atMost(std::uint64_t a, std::uint64_t b) {
  // Held past the bound's reach: a sum that only has to be compared with it.
  return std::min(a + b, kReadBound + 1);
}

// The digits of a numeric character reference ("65" of "&#65;", "41" of
// "&#x41;") as the library reads them, with the C library's strtoull: white
// space, a sign and in base 16 a "0x" may come first, the digits must run
// to the ";", and the number must be a character's (a negative one is read
// as its two's complement, never one).
bool isCharacterNumber(std::string_view digits, int base) {
  std::size_t at = 0;
  while (at < digits.size() && isNumberSpace(digits[at])) ++at;
  bool isNegative = false;
  if (at < digits.size() && (digits[at] == '+' || digits[at] == '-')) {
    isNegative = digits[at] == '-';
    ++at;
  }
  if (base == 16 && at + 1 < digits.size() && digits[at] == '0' &&
      (digits[at + 1] == 'x' || digits[at + 1] == 'X'))
    at += 2;
  const std::size_t first = at;
  std::uint64_t value = 0;  // at most seven digits: no overflow
  for (; at < digits.size(); ++at) {
    const char c = digits[at];
    int digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  if (at == first || at != digits.size() || isNegative) return false;
  return value >= 1 && value <= 0x10FFFF;
}

// An entity's name between "&" and ";" (not empty) that the library knows:
// one that starts as a predefined entity's does (it compares no further),
// or "#" and a character's number of at most seven characters.
bool isKnownEntity(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kPredefined = {"amp", "apos", "quot", "lt",
                                                                  "gt"};
  for (const std::string_view known : kPredefined)
    if (name.starts_with(known)) return true;
  if (name.front() != '#' || name.size() > 8) return false;
  if (name.size() >= 2 && (name[1] == 'x' || name[1] == 'X'))
    return name.size() >= 3 && isCharacterNumber(name.substr(2), 16);
  return name.size() >= 2 && isCharacterNumber(name.substr(1), 10);
}

// Whether the library unescapes one part of a string's or key's text (the
// text between its tags, comments and character data sections): every "&"
// starts a known entity that a ";" ends. It copies the part as a C string,
// so nothing past a zero byte is looked at, and it looks for "&" before the
// part's last byte only.
bool hasKnownEntities(std::string_view part) {
  if (part.empty()) return true;
  const std::string_view seen = part.substr(0, part.find('\0'));
  const std::size_t last = part.size() - 1;
  for (std::size_t at = seen.find('&'); at != npos && at < last; at = seen.find('&', at)) {
    const std::size_t end = seen.find(';', at + 1);
    if (end == npos || end == at + 1) return false;
    if (!isKnownEntity(seen.substr(at + 1, end - at - 1))) return false;
    at = end + 1;
  }
  return true;
}

// The elements the library knows, by the names of their tags.
enum class Tag { plist, plistEnd, dictionary, array, string, key, scalar, end, unknown };

Tag tagNamed(std::string_view name) {
  switch (name.size()) {
    case 3:
      if (name == "key") return Tag::key;
      break;
    case 4:
      if (name == "dict") return Tag::dictionary;
      if (name == "real" || name == "true" || name == "data" || name == "date") return Tag::scalar;
      break;
    case 5:
      if (name == "plist") return Tag::plist;
      if (name == "array") return Tag::array;
      if (name == "false") return Tag::scalar;
      break;
    case 6:
      if (name == "string") return Tag::string;
      if (name == "/plist") return Tag::plistEnd;
      break;
    case 7:
      if (name == "integer") return Tag::scalar;
      break;
    default:
      break;
  }
  return name.starts_with('/') ? Tag::end : Tag::unknown;
}

// The library's parse of a text (xplist.c of libplist 2.2.0), step by step
// and in its order, with its scans of the text as they are, making no
// value: what it holds of the tree is the kind of each array and dictionary
// open, which "plist" tags are open among them, and whether a key waits
// for its value.
class Walk {
 public:
  explicit Walk(std::string_view text) : text_(text), data_(text.data()), end_(text.size()) {}

  std::optional<XmlPlistMeasure> measure();

 private:
  // The last "plist", "dict" or "array" tag open, which the next end tag
  // must close.
  enum class Open { nothing, plist, dictionary, array };
  // An array or dictionary open, and the "plist" tags opened inside it.
  struct Level {
    bool isDictionary;
    std::uint64_t plists = 0;
  };

  enum class Step { next, done, refused };
  Step step();
  Step element();
  bool skipDeclaration();
  bool readText(std::string_view name, std::size_t nameSize, bool skipsSpace, bool unescapes,
                std::size_t& textSize);
  bool closes(std::size_t at, std::string_view name, std::size_t nameSize) const;

  // The library's scans: each moves `at_` and stops at the end of the text.
  void skipSpace() {
    while (at_ < end_ && isSpace(data_[at_])) ++at_;
  }
  void findChar(char c) {
    const std::size_t found = text_.find(c, at_);
    at_ = found == npos ? end_ : found;
  }
  // To the first `s` from here, or where a check finds none when there is
  // none. Text in quotes is passed whole when `skipsQuotes`.
  void findText(std::string_view s, bool skipsQuotes);
  // To the first of `chars` outside text in quotes.
  void findAnyPastQuotes(std::string_view chars);
  bool isAt(std::size_t at, std::string_view s) const {
    return at + s.size() <= end_ && text_.substr(at, s.size()) == s;
  }

  Open open() const;
  void openPlist() { ++(levels_.empty() ? plists_ : levels_.back().plists); }
  void closePlist() { --(levels_.empty() ? plists_ : levels_.back().plists); }
  bool isParentDictionary() const {
    return levels_.empty() ? emptyRoot_.value_or(false) : levels_.back().isDictionary;
  }
  bool isParentRoot() const { return levels_.empty() || (levels_.size() == 1 && !emptyRoot_); }
  void weigh(std::size_t textSize) {
    measure_.weight = atMost(measure_.weight, kValueWeight + kContentsCopies * (textSize + 1));
  }

  std::string_view text_;
  const char* data_;  // the text's bytes, read one by one
  std::size_t end_;
  std::size_t at_ = 0;
  XmlPlistMeasure measure_;
  bool hasRoot_ = false;
  // Set by "<plist>", cleared by a value or an end tag: "</plist>" closes
  // no empty element.
  bool hasContent_ = false;
  bool hasKey_ = false;
  // The root when it came as an empty element ("<dict/>"): the library adds
  // what follows to it, though it is no open tag.
  std::optional<bool> emptyRoot_;
  std::uint64_t plists_ = 0;  // "plist" tags open outside every level
  std::vector<Level> levels_;
};

void Walk::findText(std::string_view s, bool skipsQuotes) {
  if (!skipsQuotes) {
    const std::size_t found = text_.find(s, at_);
    at_ = found != npos ? found : std::max(at_, end_ - s.size());
    return;
  }
  while (at_ + s.size() < end_) {
    if (text_.substr(at_, s.size()) == s) return;
    if (data_[at_] == '"') {
      ++at_;
      findChar('"');
      if (at_ >= end_) return;
    }
    ++at_;
  }
}

void Walk::findAnyPastQuotes(std::string_view chars) {
  while (at_ < end_) {
    if (data_[at_] == '"') {
      ++at_;
      findChar('"');
      if (at_ >= end_) return;
    }
    if (chars.find(data_[at_]) != npos) return;
    ++at_;
  }
}

Walk::Open Walk::open() const {
  if (levels_.empty()) return plists_ > 0 ? Open::plist : Open::nothing;
  if (levels_.back().plists > 0) return Open::plist;
  return levels_.back().isDictionary ? Open::dictionary : Open::array;
}

// The library takes a list of at least eight bytes and reads it to the end
// of its root; a text that ends before then holds an unclosed list, or none.
std::optional<XmlPlistMeasure> Walk::measure() {
  if (end_ < 8) return std::nullopt;
  while (at_ < end_) {
    const Step taken = step();
    if (taken == Step::refused) return std::nullopt;
    if (taken == Step::done) return measure_;
  }
  if (open() != Open::nothing || !hasRoot_) return std::nullopt;
  return measure_;
}

Walk::Step Walk::step() {
  skipSpace();
  if (at_ >= end_) return Step::next;
  if (data_[at_] != '<') return Step::refused;
  if (++at_ >= end_) return Step::refused;
  if (data_[at_] == '?') {
    findText("?>", true);
    if (!isAt(at_, "?>")) return Step::refused;
    at_ += 2;
    return Step::next;
  }
  if (data_[at_] == '!') return skipDeclaration() ? Step::next : Step::refused;
  return element();
}

// A comment or a document type with its internal subset, at "!".
bool Walk::skipDeclaration() {
  if (end_ - at_ > 3 && isAt(at_, "!--")) {
    at_ += 3;
    findText("-->", false);
    if (!isAt(at_, "-->")) return false;
    at_ += 3;
    return true;
  }
  if (end_ - at_ <= 8 || !isAt(at_, "!DOCTYPE")) return false;
  at_ += 8;
  bool hasSubset = false;
  while (at_ < end_) {
    findAnyPastQuotes(" \t\r\n[>");
    if (at_ >= end_) return false;
    if (data_[at_] == '[') {
      hasSubset = true;
      break;
    }
    if (data_[at_] == '>') {
      ++at_;
      break;
    }
    skipSpace();
  }
  if (!hasSubset) return true;
  findText("]>", true);
  if (!isAt(at_, "]>")) return false;
  at_ += 2;
  return true;
}

// A start, empty or end tag, past its "<", and the text of a value up to
// its end tag.
Walk::Step Walk::element() {
  const std::size_t start = at_;
  // To the end of the name: white space or a bracket.
  for (; at_ < end_; ++at_) {
    const char c = data_[at_];
    if (isSpace(c) || c == '<' || c == '>') break;
  }
  if (at_ >= end_) return Step::refused;
  const std::size_t nameSize = at_ - start;
  if (data_[at_] != '>') findAnyPastQuotes("<>");
  if (at_ >= end_ || data_[at_] != '>') return Step::refused;
  // The name is copied as a C string: it ends at a zero byte.
  std::string_view name = text_.substr(start, nameSize);
  name = name.substr(0, name.find('\0'));
  const bool isEmpty = data_[at_ - 1] == '/';
  if (isEmpty) name = name.substr(0, at_ - start - 1);
  ++at_;

  const Tag tag = tagNamed(name);
  if (tag == Tag::plist) {
    hasContent_ = false;
    // A second list after the first one's root: the read ends.
    if (open() == Open::nothing && hasRoot_) return Step::done;
    if (isEmpty) return Step::refused;
    openPlist();
    return Step::next;
  }
  if (tag == Tag::plistEnd) {
    if (!hasContent_ || open() != Open::plist) return Step::refused;
    closePlist();
    return Step::next;
  }
  hasContent_ = true;

  std::size_t textSize = 0;
  switch (tag) {
    case Tag::string:
    case Tag::key:
      if (isEmpty) break;
      if (!readText(name, nameSize, false, true, textSize)) return Step::refused;
      // A key names the next value of the dictionary it is in; anywhere
      // else, or after another key, it is a string.
      if (tag == Tag::key && !hasKey_ && hasRoot_ && isParentDictionary()) {
        hasKey_ = true;
        weigh(textSize);
        return Step::next;
      }
      break;
    case Tag::scalar:
      if (!isEmpty && !readText(name, nameSize, true, false, textSize)) return Step::refused;
      break;
    case Tag::end: {
      const Open closed = open();
      if (closed != Open::dictionary && closed != Open::array) return Step::refused;
      if (name.substr(1) != (closed == Open::dictionary ? "dict" : "array")) return Step::refused;
      levels_.pop_back();
      hasKey_ = false;
      // The root closed: the read ends.
      return levels_.empty() && !emptyRoot_ ? Step::done : Step::next;
    }
    case Tag::unknown:
      return Step::refused;
    default:  // an array or a dictionary
      break;
  }
  const bool isDictionary = tag == Tag::dictionary;
  const bool isContainer = isDictionary || tag == Tag::array;
  const bool isString = tag == Tag::string || tag == Tag::key;

  weigh(textSize);
  const std::uint64_t depth = levels_.size() + (emptyRoot_ ? 1 : 0) + (isContainer ? 1 : 0);
  measure_.nesting = std::max(measure_.nesting, depth);
  if (!hasRoot_) {
    hasRoot_ = true;
    measure_.isDictionary = isDictionary;
    measure_.isArrayOfStrings = isContainer && !isDictionary;
    // The first value that is no array or dictionary is the whole list.
    if (!isContainer) return Step::done;
    if (isEmpty) {
      emptyRoot_ = isDictionary;
      return Step::next;
    }
  } else {
    if (isParentDictionary() && !hasKey_) return Step::refused;
    if (isParentRoot()) measure_.isArrayOfStrings = measure_.isArrayOfStrings && isString;
  }
  hasKey_ = false;
  if (measure_.nesting > kMostNesting) return Step::done;
  if (isContainer && !isEmpty) levels_.push_back({isDictionary});
  return Step::next;
}

// The text of a value from here to its end tag, which must name it as its
// start tag did: text, comments and character data sections, no tag. The
// parts of a string's or key's text outside the sections are unescaped.
bool Walk::readText(std::string_view name, std::size_t nameSize, bool skipsSpace, bool unescapes,
                    std::size_t& textSize) {
  const std::size_t start = at_;
  if (skipsSpace) skipSpace();
  std::size_t part = 0;  // where the part of text before `at_` starts
  std::size_t partEnd = 0;
  const auto unescaped = [&] {
    return !unescapes || hasKnownEntities(text_.substr(part, partEnd - part));
  };
  for (;;) {
    part = at_;
    findChar('<');
    if (at_ >= end_) return false;
    partEnd = at_;
    if (++at_ >= end_) return false;
    if (data_[at_] == '/') break;
    if (data_[at_] != '!') return false;
    if (++at_ + 1 >= end_) return false;
    if (data_[at_] == '-' && data_[at_ + 1] == '-') {
      if (!unescaped()) return false;
      at_ += 2;
      findText("-->", false);
      if (!isAt(at_, "-->")) return false;
      at_ += 3;
    } else if (data_[at_] == '[') {
      if (++at_ + 8 >= end_ || !isAt(at_, "CDATA[")) return false;
      if (!unescaped()) return false;
      at_ += 6;
      findText("]]>", false);
      if (!isAt(at_, "]]>")) return false;
      at_ += 3;
    } else {
      return false;
    }
  }
  ++at_;
  if (at_ + nameSize >= end_ || !closes(at_, name, nameSize)) return false;
  at_ += nameSize;
  skipSpace();
  if (at_ >= end_ || data_[at_] != '>') return false;
  ++at_;
  if (!unescaped()) return false;
  textSize = partEnd - start;
  return true;
}

// Whether the end tag's name at `at` is the start tag's, compared as the
// library compares them: `nameSize` bytes of the start tag as it copied it
// (its `name`, zero bytes after), up to a zero byte in both.
bool Walk::closes(std::size_t at, std::string_view name, std::size_t nameSize) const {
  for (std::size_t i = 0; i < nameSize; ++i) {
    const char c = data_[at + i];
    if (c != (i < name.size() ? name[i] : '\0')) return false;
    if (c == '\0') return true;
  }
  return true;
}

}  // namespace

std::optional<XmlPlistMeasure> measureXmlPlist(const PlistData& bytes) {
  // decodePlist hands the library the length as 32 bits.
  const std::size_t size = static_cast<std::uint32_t>(bytes.size());
  return Walk(std::string_view(reinterpret_cast<const char*>(bytes.data()), size)).measure();
}

}  // namespace platform
