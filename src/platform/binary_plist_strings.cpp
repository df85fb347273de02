#include "platform/binary_plist_strings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/valid_utf8.h"

namespace platform {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;
constexpr std::uint8_t kArrayKind = 0xA0, kASCIIKind = 0x50, kUTF16Kind = 0x60;
constexpr std::uint8_t kIntegerKind = 0x10;

// `size` bytes at `at` as a big-endian number; none past the end.
std::optional<std::uint64_t> bigEndian(const PlistData& bytes, std::uint64_t at,
                                       std::uint64_t size) {
  if (size == 0 || size > 8 || at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint64_t n = 0;
  for (std::uint64_t i = 0; i < size; ++i) n = n << 8 | bytes[at + i];
  return n;
}

void appendUTF8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// `count` big-endian UTF-16 code units from `units` as UTF-8.
std::string fromUTF16(const std::uint8_t* units, std::uint64_t count) {
  constexpr std::uint32_t kReplacement = 0xFFFD;
  const auto unit = [units](std::uint64_t i) -> std::uint32_t {
    return static_cast<std::uint32_t>(units[2 * i] << 8 | units[2 * i + 1]);
  };
  std::string out;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t u = unit(i);
    if (u < 0xD800 || u > 0xDFFF) {
      appendUTF8(out, u);
    } else if (u < 0xDC00 && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      appendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else {
      appendUTF8(out, kReplacement);
    }
  }
  return out;
}

// UTF-8 text as UTF-16 code units; none for text that is not UTF-8.
std::optional<std::u16string> toUTF16(const std::string& text) {
  if (validUTF8(text) != text) return std::nullopt;
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k)
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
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

std::optional<std::vector<std::string>> binaryPlistRootStrings(const PlistData& bytes) {
  if (!isBinaryPlist(bytes) || bytes.size() < kHeaderSize + kTrailerSize) return std::nullopt;
  // The trailer: the sizes of an offset and of an object reference at bytes
  // 6 and 7, the number of objects at 8, the root object at 16 and the
  // offset table's place at 24, big-endian.
  const std::size_t trailer = bytes.size() - kTrailerSize;
  const std::uint64_t offsetSize = bytes[trailer + 6];
  const std::uint64_t referenceSize = bytes[trailer + 7];
  const auto count = bigEndian(bytes, trailer + 8, 8);
  const auto root = bigEndian(bytes, trailer + 16, 8);
  const auto table = bigEndian(bytes, trailer + 24, 8);
  if (!count || !root || !table || offsetSize == 0 || offsetSize > 8 || referenceSize == 0 ||
      referenceSize > 8 || *table > trailer || *count > (trailer - *table) / offsetSize)
    return std::nullopt;
  // Where object `i` starts; none outside the objects.
  const auto object = [&](std::uint64_t i) -> std::optional<std::uint64_t> {
    if (i >= *count) return std::nullopt;
    const auto at = bigEndian(bytes, *table + i * offsetSize, offsetSize);
    if (!at || *at < kHeaderSize || *at >= *table) return std::nullopt;
    return at;
  };
  // Where an object's contents start and how many units of `unit` bytes
  // they hold; every unit lies before the offset table.
  struct Contents {
    std::uint64_t start;
    std::uint64_t length;
  };
  const auto contents = [&](std::uint64_t at, std::uint64_t unit) -> std::optional<Contents> {
    Contents c{at + 1, bytes[at] & 0x0Fu};
    if (c.length == 0x0F) {
      if (c.start >= *table || (bytes[c.start] & 0xF0) != kIntegerKind) return std::nullopt;
      const std::uint64_t size = std::uint64_t{1} << std::min(bytes[c.start] & 0x0F, 4);
      const auto n = bigEndian(bytes, c.start + 1, size);
      if (!n) return std::nullopt;
      c = {c.start + 1 + size, *n};
    }
    if (c.start > *table || c.length > (*table - c.start) / unit) return std::nullopt;
    return c;
  };
  const auto top = object(*root);
  if (!top || (bytes[*top] & 0xF0) != kArrayKind) return std::nullopt;
  const auto elements = contents(*top, referenceSize);
  if (!elements) return std::nullopt;
  std::vector<std::string> strings;
  for (std::uint64_t i = 0; i < elements->length; ++i) {
    const auto reference = bigEndian(bytes, elements->start + i * referenceSize, referenceSize);
    const auto at = reference ? object(*reference) : std::nullopt;
    if (!at) return std::nullopt;
    const std::uint8_t kind = bytes[*at] & 0xF0;
    if (kind != kASCIIKind && kind != kUTF16Kind) return std::nullopt;
    const auto text = contents(*at, kind == kASCIIKind ? 1 : 2);
    if (!text) return std::nullopt;
    const std::uint8_t* first = bytes.data() + text->start;
    strings.push_back(kind == kASCIIKind
                          ? validUTF8(std::string_view(reinterpret_cast<const char*>(first),
                                                       static_cast<std::size_t>(text->length)))
                          : fromUTF16(first, text->length));
  }
  return strings;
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
    const auto units = toUTF16(s);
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
