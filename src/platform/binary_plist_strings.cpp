#include "platform/binary_plist_strings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/binary_plist_tables.h"
#include "platform/utf16_units.h"
#include "platform/valid_utf8.h"

namespace platform {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::uint8_t kArrayKind = 0xA0, kASCIIKind = 0x50, kUTF16Kind = 0x60;
constexpr std::uint8_t kIntegerKind = 0x10;

// `count` big-endian UTF-16 code units from `units` as UTF-8, a lone
// surrogate in its own three-byte form.
std::string fromUTF16(const std::uint8_t* units, std::uint64_t count) {
  std::u16string text(static_cast<std::size_t>(count), u'\0');
  for (std::uint64_t i = 0; i < count; ++i)
    text[i] = static_cast<char16_t>(units[2 * i] << 8 | units[2 * i + 1]);
  return textOfUnits(text);
}

// The fewest bytes of 1, 2, 4 or 8 that hold `n`.
std::size_t bytesFor(std::uint64_t n) {
  return n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x100000000 ? 4 : 8;
}

void appendBigEndian(PlistData& out, std::uint64_t n, std::size_t size) {
  for (std::size_t i = size; i-- > 0;) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

// An object's marker: its kind and its length in the low half, or 15 there
// and the length as an integer object after it.
void appendMarker(PlistData& out, std::uint8_t kind, std::uint64_t length) {
  if (length < 0x0F) {
    out.push_back(static_cast<std::uint8_t>(kind | length));
    return;
  }
  out.push_back(static_cast<std::uint8_t>(kind | 0x0F));
  const std::size_t size = bytesFor(length);
  const std::uint8_t power = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
  out.push_back(static_cast<std::uint8_t>(kIntegerKind | power));
  appendBigEndian(out, length, size);
}

}  // namespace

BinaryPlistRootStrings readBinaryPlistRootStrings(const PlistData& bytes, bool makesStrings) {
  using enum BinaryPlistRootStrings::Outcome;
  BinaryPlistRootStrings out;
  const auto ending = [&out](BinaryPlistRootStrings::Outcome outcome) {
    out.outcome = outcome;
    out.strings.clear();
    return out;
  };
  const auto tables = BinaryPlistTables::of(bytes);
  if (!tables) return ending(notFollowed);
  const auto top = tables->object(tables->root);
  if (!top) return ending(notFollowed);
  if ((bytes[*top] & 0xF0) != kArrayKind) return ending(notStrings);
  const auto elements = tables->contents(*top, tables->referenceSize);
  if (!elements) return ending(notFollowed);
  // Element `i`: the object it refers to, when its tables can be followed.
  const auto element = [&](std::uint64_t i) -> std::optional<std::uint64_t> {
    const auto reference = tables->reference(elements->start + i * tables->referenceSize);
    if (!reference || !tables->object(*reference)) return std::nullopt;
    return reference;
  };
  // Many references may share one string: each string object is read once,
  // and every element is found before the list is made, so that a list that
  // is no list of strings, or whose strings together pass what a read may
  // make, is known with no more work than the list's own size. Each element
  // weighs what the list's reader makes of it: a string of its own and the
  // tag made of it, beside its text.
  std::unordered_map<std::uint64_t, std::string> texts;  // object → its text
  std::uint64_t made = 0;
  for (std::uint64_t i = 0; i < elements->length; ++i) {
    const auto object = element(i);
    if (!object) return ending(notFollowed);
    const std::uint64_t at = *tables->object(*object);
    const std::uint8_t kind = bytes[at] & 0xF0;
    // The first element that is no string ends the read: no list of names.
    if (kind != kASCIIKind && kind != kUTF16Kind) return ending(notStrings);
    const bool isASCII = kind == kASCIIKind;
    // Past the bound the rest is only followed, no text made: a list too
    // large to read is a list of strings to its end.
    if (made > kReadBound) {
      if (!tables->contents(at, isASCII ? 1 : 2)) return ending(notFollowed);
      continue;
    }
    auto [it, isNew] = texts.try_emplace(*object);
    if (isNew) {
      const auto text = tables->contents(at, isASCII ? 1 : 2);
      if (!text) return ending(notFollowed);
      const auto* first = reinterpret_cast<const char*>(bytes.data() + text->start);
      it->second = isASCII ? validUTF8(std::string_view(first, text->length))
                           : fromUTF16(reinterpret_cast<const std::uint8_t*>(first), text->length);
    }
    made += kValueWeight + kContentsCopies * it->second.size();
  }
  if (made > kReadBound) return ending(tooLarge);
  out.outcome = read;
  if (!makesStrings) return out;
  out.strings.reserve(static_cast<std::size_t>(elements->length));
  for (std::uint64_t i = 0; i < elements->length; ++i) out.strings.push_back(texts.at(*element(i)));
  return out;
}

std::optional<std::vector<std::string>> binaryPlistRootStrings(const PlistData& bytes) {
  BinaryPlistRootStrings list = readBinaryPlistRootStrings(bytes);
  if (list.outcome != BinaryPlistRootStrings::Outcome::read) return std::nullopt;
  return std::move(list.strings);
}

bool binaryPlistRootStringsTooLarge(const PlistData& bytes) {
  return readBinaryPlistRootStrings(bytes, false).outcome ==
         BinaryPlistRootStrings::Outcome::tooLarge;
}

std::string withLoneSurrogatesReplaced(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // U+D800 to U+DFFF: 0xED, then 0xA0 to 0xBF, then a continuation byte.
    if (byte(i) == 0xED && i + 2 < text.size() && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF &&
        (byte(i + 2) & 0xC0) == 0x80) {
      out += "\xEF\xBF\xBD";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<PlistData> encodeBinaryPlistStrings(const std::vector<std::string>& strings) {
  const std::uint64_t objects = strings.size() + 1;
  const std::size_t referenceSize = bytesFor(objects);
  PlistData out(kBinaryMagic.begin(), kBinaryMagic.end());
  std::vector<std::uint64_t> offsets = {out.size()};
  appendMarker(out, kArrayKind, strings.size());
  for (std::uint64_t i = 1; i < objects; ++i) appendBigEndian(out, i, referenceSize);
  for (const std::string& s : strings) {
    offsets.push_back(out.size());
    if (std::all_of(s.begin(), s.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      appendMarker(out, kASCIIKind, s.size());
      out.insert(out.end(), s.begin(), s.end());
      continue;
    }
    const auto units = unitsOfText(s);
    if (!units) return std::nullopt;
    appendMarker(out, kUTF16Kind, units->size());
    for (const char16_t u : *units) appendBigEndian(out, u, 2);
  }
  const std::uint64_t table = out.size();
  const std::size_t offsetSize = bytesFor(table);
  for (const std::uint64_t at : offsets) appendBigEndian(out, at, offsetSize);
  out.insert(out.end(), 6, 0);
  out.push_back(static_cast<std::uint8_t>(offsetSize));
  out.push_back(static_cast<std::uint8_t>(referenceSize));
  appendBigEndian(out, objects, 8);
  appendBigEndian(out, 0, 8);  // the root: the array
  appendBigEndian(out, table, 8);
  return out;
}

}  // namespace platform
