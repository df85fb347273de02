#include "platform/binary_plist_expansion.h"

#include <limits>
#include <vector>

#include "platform/binary_plist_tables.h"

namespace platform {

namespace {

// A value's line of text, beside its contents.
constexpr std::uint64_t kValueText = 16;

// Sums held at the largest number: a list's tree can be vastly larger.
std::uint64_t sum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

}  // namespace

std::optional<std::uint64_t> binaryPlistExpansion(const PlistData& bytes) {
  constexpr std::uint8_t kDataKind = 0x40, kASCIIKind = 0x50, kUTF16Kind = 0x60;
  constexpr std::uint8_t kArrayKind = 0xA0, kSetKind = 0xC0, kDictionaryKind = 0xD0;
  const auto tables = BinaryPlistTables::of(bytes);
  if (!tables) return std::nullopt;
  // Each object is walked once: the values in its tree and their text.
  enum class State : std::uint8_t { unseen, open, done };
  struct Tree {
    std::uint64_t values = 1;
    std::uint64_t text = kValueText;
  };
  std::vector<State> states(tables->count, State::unseen);
  std::vector<Tree> trees(tables->count);
  // The collections open from the root down, each with its references and
  // the next one to follow.
  struct Open {
    std::uint64_t object;
    std::uint64_t references;
    std::uint64_t count;
    std::uint64_t next = 0;
  };
  std::vector<Open> path;
  // Every value of a child's tree stands one level deeper: one more
  // character of indentation.
  const auto addChild = [&](std::uint64_t parent, std::uint64_t child) {
    Tree& tree = trees[parent];
    tree.values = sum(tree.values, trees[child].values);
    tree.text = sum(tree.text, sum(trees[child].text, trees[child].values));
  };
  // Starts object `i`: a collection is opened, any other value is done.
  const auto start = [&](std::uint64_t i) {
    const auto at = tables->object(i, 0);
    if (!at) return false;
    const std::uint8_t kind = bytes[*at] & 0xF0;
    if (kind == kArrayKind || kind == kSetKind || kind == kDictionaryKind) {
      const std::uint64_t perEntry = kind == kDictionaryKind ? 2 : 1;  // a key and a value
      const auto entries = tables->contents(*at, perEntry * tables->referenceSize);
      if (!entries) return false;
      states[i] = State::open;
      path.push_back({i, entries->start, entries->length * perEntry});
      return true;
    }
    // Contents the library cannot read make it stop there: no text then.
    if (kind == kDataKind || kind == kASCIIKind || kind == kUTF16Kind) {
      if (const auto contents = tables->contents(*at, kind == kUTF16Kind ? 2 : 1)) {
        // UTF-16 becomes up to three bytes of UTF-8 a unit, data base64 text.
        const std::uint64_t perUnit = kind == kASCIIKind ? 1 : kind == kUTF16Kind ? 3 : 2;
        trees[i].text = sum(trees[i].text, contents->length * perUnit);
      }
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
      if (!path.empty()) addChild(path.back().object, done);
      continue;
    }
    // `start` may open another collection: nothing of `walking` is used after it.
    const std::uint64_t parent = walking.object;
    const auto child = tables->reference(walking.references + walking.next * tables->referenceSize);
    ++walking.next;
    if (!child || *child >= tables->count || states[*child] == State::open) return std::nullopt;
    if (states[*child] == State::done) {
      addChild(parent, *child);
    } else if (!start(*child)) {
      return std::nullopt;
    } else if (states[*child] == State::done) {
      addChild(parent, *child);
    }
  }
  return trees[tables->root].text;
}

}  // namespace platform
