#include "platform/binary_plist_expansion.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/binary_plist_tables.h"
#include "platform/utf16_units.h"

namespace platform {

namespace {

// A value's line of text, beside its contents.
constexpr std::uint64_t kValueText = 16;

// Sums and products held at the largest number: a list's tree can be vastly larger.
std::uint64_t sum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

std::uint64_t product(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b
             ? std::numeric_limits<std::uint64_t>::max()
             : a * b;
}

// Whether the property-list library reads an object of this marker whose
// contents lie within the list: Booleans (no null, no fill byte), integers
// of 1 to 16 bytes, reals of 4 or 8, dates, data, strings (a UTF-16 one
// not empty), UIDs of 1 to 4 bytes and the collections.
bool isReadableScalar(const BinaryPlistTables& tables, std::uint64_t at) {
  const std::uint8_t marker = tables.bytes[at];
  // The bytes that follow the marker of a value of fixed size.
  const auto fits = [&](std::uint64_t size) { return size <= tables.table - at - 1; };
  switch (marker & 0xF0) {
    case 0x00:
      return marker == 0x08 || marker == 0x09;
    case 0x10:
      return (marker & 0x0F) <= 4 && fits(std::uint64_t{1} << (marker & 0x0F));
    case 0x20:
      return (marker == 0x22 || marker == 0x23) && fits(std::uint64_t{1} << (marker & 0x0F));
    case 0x30:
      return marker == 0x33 && fits(8);
    case 0x80:
      return (marker & 0x0F) <= 3 && fits((marker & 0x0Fu) + 1);
    default:
      return false;
  }
}

// The text of a dictionary key as decodePlist tells keys apart: its bytes,
// or its UTF-16 units as UTF-8, up to the first zero (the library writes a
// key no further when decodePlist reads the keys from the list as text).
// None when the object is no string.
std::optional<std::string> keyText(const BinaryPlistTables& tables, std::uint64_t object) {
  constexpr std::uint8_t kASCIIKind = 0x50, kUTF16Kind = 0x60;
  const auto at = tables.object(object, 0);
  if (!at) return std::nullopt;
  const std::uint8_t kind = tables.bytes[*at] & 0xF0;
  if (kind != kASCIIKind && kind != kUTF16Kind) return std::nullopt;
  const auto contents = tables.contents(*at, kind == kUTF16Kind ? 2 : 1);
  if (!contents) return std::nullopt;
  const auto* first = tables.bytes.data() + contents->start;
  std::string text;
  if (kind == kASCIIKind) {
    text.assign(reinterpret_cast<const char*>(first), contents->length);
  } else {
    std::u16string units(contents->length, u'\0');
    for (std::uint64_t i = 0; i < contents->length; ++i)
      units[i] = static_cast<char16_t>(first[2 * i] << 8 | first[2 * i + 1]);
    text = textOfUnits(units);
  }
  return text.substr(0, text.find('\0'));
}

// The texts of the key objects, each made and hashed once however many
// dictionaries share it.
class KeyTexts {
 public:
  explicit KeyTexts(const BinaryPlistTables& tables) : tables_(tables) {}

  // Whether `object` is a string (its text is then known).
  bool hasText(std::uint64_t object) {
    if (texts_.contains(object)) return true;
    auto text = keyText(tables_, object);
    if (!text) return false;
    const std::size_t hash = std::hash<std::string>()(*text);
    texts_.emplace(object, Text{std::move(*text), hash});
    return true;
  }

  // Whether two of the key objects have one text.
  bool holdsRepeat(const std::vector<std::uint64_t>& objects) const {
    const auto hash = [this](std::uint64_t o) { return texts_.at(o).hash; };
    const auto equal = [this](std::uint64_t a, std::uint64_t b) {
      return a == b || texts_.at(a).text == texts_.at(b).text;
    };
    std::unordered_set<std::uint64_t, decltype(hash), decltype(equal)> seen(objects.size(), hash,
                                                                            equal);
    for (const std::uint64_t o : objects)
      if (!seen.insert(o).second) return true;
    return false;
  }

 private:
  struct Text {
    std::string text;
    std::size_t hash;
  };
  const BinaryPlistTables& tables_;
  std::unordered_map<std::uint64_t, Text> texts_;
};

}  // namespace

std::optional<std::uint64_t> binaryPlistExpansion(const PlistData& bytes) {
  constexpr std::uint8_t kDataKind = 0x40, kASCIIKind = 0x50, kUTF16Kind = 0x60;
  constexpr std::uint8_t kArrayKind = 0xA0, kSetKind = 0xC0, kDictionaryKind = 0xD0;
  const auto tables = BinaryPlistTables::of(bytes);
  if (!tables) return std::nullopt;
  // Each object is walked once: the values in its tree, their text and how
  // many collections its deepest value lies in.
  enum class State : std::uint8_t { unseen, open, done };
  struct Tree {
    std::uint64_t values = 1;
    std::uint64_t text = kValueText;
    std::uint64_t nesting = 0;
  };
  std::vector<State> states(tables->count, State::unseen);
  std::vector<Tree> trees(tables->count);
  // The collections open from the root down, each with its references and
  // the next one to follow.
  struct Open {
    std::uint64_t object;
    std::uint64_t references;
    std::uint64_t count;
    bool isDictionary;
    std::uint64_t next = 0;
    // A dictionary's key objects so far: one key twice is a list
    // decodePlist does not read.
    std::vector<std::uint64_t> keys = {};
  };
  std::vector<Open> path;
  KeyTexts keys(*tables);
  // Every value of a child's tree stands one level deeper: one more
  // character of indentation, and one more collection around it. False
  // when that nests the parent too deep for a read.
  const auto addChild = [&](std::uint64_t parent, std::uint64_t child) {
    Tree& tree = trees[parent];
    tree.values = sum(tree.values, trees[child].values);
    tree.text = sum(tree.text, sum(trees[child].text, trees[child].values));
    tree.nesting = std::max(tree.nesting, trees[child].nesting + 1);
    return tree.nesting <= kMostNesting;
  };
  // Starts object `i`: a collection is opened, any other value is done.
  // False for an object the library does not read, or a collection that
  // would lie deeper than a read goes.
  const auto start = [&](std::uint64_t i) {
    const auto at = tables->object(i, 0);
    if (!at) return false;
    const std::uint8_t kind = bytes[*at] & 0xF0;
    if (kind == kArrayKind || kind == kSetKind || kind == kDictionaryKind) {
      if (path.size() >= kMostNesting) return false;
      const bool isDictionary = kind == kDictionaryKind;
      const std::uint64_t perEntry = isDictionary ? 2 : 1;  // a key and a value
      const auto entries = tables->contents(*at, perEntry * tables->referenceSize);
      if (!entries) return false;
      states[i] = State::open;
      trees[i].nesting = 1;
      path.push_back({i, entries->start, entries->length * perEntry, isDictionary});
      return true;
    }
    if (kind == kDataKind || kind == kASCIIKind || kind == kUTF16Kind) {
      const auto contents = tables->contents(*at, kind == kUTF16Kind ? 2 : 1);
      if (!contents || (kind == kUTF16Kind && contents->length == 0)) return false;
      // UTF-16 becomes up to three bytes of UTF-8 a unit, data base64 text.
      const std::uint64_t perUnit = kind == kASCIIKind ? 1 : kind == kUTF16Kind ? 3 : 2;
      trees[i].text = sum(trees[i].text, product(contents->length, perUnit));
    } else if (!isReadableScalar(*tables, *at)) {
      return false;
    }
    states[i] = State::done;
    return true;
  };
  if (tables->root >= tables->count || !start(tables->root)) return std::nullopt;
  while (!path.empty()) {
    Open& walking = path.back();
    if (walking.next == walking.count) {
      const std::uint64_t done = walking.object;
      states[done] = State::done;
      path.pop_back();
      if (!path.empty() && !addChild(path.back().object, done)) return std::nullopt;
      continue;
    }
    // `start` may open another collection: nothing of `walking` is used after it.
    const std::uint64_t parent = walking.object;
    // The keys of a dictionary come first, one for each of its values.
    const bool isKey = walking.isDictionary && walking.next < walking.count / 2;
    const auto child = tables->reference(walking.references + walking.next * tables->referenceSize);
    ++walking.next;
    if (!child || *child >= tables->count || states[*child] == State::open) return std::nullopt;
    if (isKey) {
      if (!keys.hasText(*child)) return std::nullopt;
      walking.keys.push_back(*child);
      // The last key: are any two of them one text?
      if (walking.next == walking.count / 2 && keys.holdsRepeat(walking.keys)) return std::nullopt;
    }
    if (states[*child] == State::done) {
      if (!addChild(parent, *child)) return std::nullopt;
    } else if (!start(*child)) {
      return std::nullopt;
    } else if (states[*child] == State::done && !addChild(parent, *child)) {
      return std::nullopt;
    }
  }
  const Tree& tree = trees[tables->root];
  return sum(product(tree.values, kValueWeight), product(tree.text, kContentsCopies));
}

}  // namespace platform
