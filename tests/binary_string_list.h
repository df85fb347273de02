#pragma once
// A binary property list of short ASCII-character strings as the Mac writes
// one, zero bytes and all: the array first (unless the shape's `root` names
// another object), then the strings, each as ASCII or as UTF-16 units, with
// offsets and references of the shape's sizes. The property-list library
// cuts an ASCII string at a zero byte, which is what the tests that use it
// look at. Beside it, lists whose references share their objects.

#include <cstdint>
#include <string>
#include <vector>

namespace strandle::testing_support {

enum class StringForm { ascii, utf16 };

struct ListShape {
  StringForm form = StringForm::ascii;
  int root = 0;
  int offsetSize = 1;
  int referenceSize = 1;
};

inline std::vector<std::uint8_t> stringList(const std::vector<std::string>& strings,
                                            ListShape shape = {}) {
  const auto append = [](std::vector<std::uint8_t>& to, std::uint64_t n, int size) {
    for (int i = size; i-- > 0;) to.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  };
  std::vector<std::uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint64_t> offsets = {out.size()};
  out.push_back(static_cast<std::uint8_t>(0xA0 | strings.size()));
  for (std::size_t i = 1; i <= strings.size(); ++i) append(out, i, shape.referenceSize);
  for (const std::string& s : strings) {
    offsets.push_back(out.size());
    const int kind = shape.form == StringForm::ascii ? 0x50 : 0x60;
    out.push_back(static_cast<std::uint8_t>(kind | s.size()));
    for (const char c : s) {
      if (shape.form == StringForm::utf16) out.push_back(0);
      out.push_back(static_cast<std::uint8_t>(c));
    }
  }
  const std::uint64_t table = out.size();
  for (const std::uint64_t at : offsets) append(out, at, shape.offsetSize);
  out.insert(out.end(), 6, 0);
  out.push_back(static_cast<std::uint8_t>(shape.offsetSize));
  out.push_back(static_cast<std::uint8_t>(shape.referenceSize));
  append(out, offsets.size(), 8);
  append(out, static_cast<std::uint64_t>(shape.root), 8);
  append(out, table, 8);
  return out;
}

// A binary list whose root array holds `fanouts[0]` references to one array
// of `fanouts[1]` references to one array of ..., the last to one ASCII
// string: a list a few hundred bytes long can stand for millions of
// strings. With one fanout, the root is a list of one string shared.
inline std::vector<std::uint8_t> sharedReferences(const std::vector<int>& fanouts,
                                                  const std::string& leaf) {
  const auto append = [](std::vector<std::uint8_t>& to, std::uint64_t n, int size) {
    for (int i = size; i-- > 0;) to.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  };
  const auto fewest = [](std::uint64_t n) { return n < 0x100 ? 1 : n < 0x10000 ? 2 : 4; };
  // The kind and the length: in the marker, or after it as an integer.
  const auto marker = [&](std::vector<std::uint8_t>& to, int kind, std::uint64_t length) {
    if (length < 15) {
      to.push_back(static_cast<std::uint8_t>(kind | static_cast<int>(length)));
      return;
    }
    to.push_back(static_cast<std::uint8_t>(kind | 0x0F));
    const int size = fewest(length);
    to.push_back(static_cast<std::uint8_t>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : 2)));
    append(to, length, size);
  };
  std::vector<std::uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint64_t> offsets;
  const int referenceSize = fewest(fanouts.size() + 1);
  for (std::size_t level = 0; level < fanouts.size(); ++level) {
    offsets.push_back(out.size());
    marker(out, 0xA0, static_cast<std::uint64_t>(fanouts[level]));
    for (int i = 0; i < fanouts[level]; ++i) append(out, level + 1, referenceSize);
  }
  offsets.push_back(out.size());
  marker(out, 0x50, leaf.size());
  out.insert(out.end(), leaf.begin(), leaf.end());
  const std::uint64_t table = out.size();
  const int offsetSize = fewest(table);
  for (const std::uint64_t at : offsets) append(out, at, offsetSize);
  out.insert(out.end(), 6, 0);
  out.push_back(static_cast<std::uint8_t>(offsetSize));
  out.push_back(static_cast<std::uint8_t>(referenceSize));
  append(out, offsets.size(), 8);
  append(out, 0, 8);
  append(out, table, 8);
  return out;
}

// A binary list of `objects`, each given whole (its marker, its length, its
// contents and references of `referenceSize` bytes), the first the root;
// offsets of four bytes. For lists no writer makes: an object of a kind no
// reader knows, say.
inline std::vector<std::uint8_t> binaryList(const std::vector<std::vector<std::uint8_t>>& objects,
                                            int referenceSize = 2) {
  const auto append = [](std::vector<std::uint8_t>& to, std::uint64_t n, int size) {
    for (int i = size; i-- > 0;) to.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  };
  std::vector<std::uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint64_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(out.size());
    out.insert(out.end(), object.begin(), object.end());
  }
  const std::uint64_t table = out.size();
  for (const std::uint64_t at : offsets) append(out, at, 4);
  out.insert(out.end(), 6, 0);
  out.push_back(4);
  out.push_back(static_cast<std::uint8_t>(referenceSize));
  append(out, offsets.size(), 8);
  append(out, 0, 8);
  append(out, table, 8);
  return out;
}

// An array object of `references` (two bytes each), its length after the
// marker as a two-byte integer.
inline std::vector<std::uint8_t> arrayObject(const std::vector<int>& references) {
  std::vector<std::uint8_t> out = {0xAF, 0x11, static_cast<std::uint8_t>(references.size() >> 8),
                                   static_cast<std::uint8_t>(references.size() & 0xFF)};
  for (const int r : references) {
    out.push_back(static_cast<std::uint8_t>(r >> 8));
    out.push_back(static_cast<std::uint8_t>(r & 0xFF));
  }
  return out;
}

}  // namespace strandle::testing_support
