/*
 * Turns the trailer of a binary property list into checked table positions, then resolves object
 * numbers, references and lengths into places in the bytes. `of` comes first, and `object` leans
 * on its checks when it indexes the offset table. Multi-byte numbers are read through `bigEndian`,
 * and a failure at any stage comes back as an empty optional.
 */
#include "platform/binary_plist_tables.h"

#include <algorithm>

namespace platform {

std::optional<std::uint64_t> bigEndian(const PlistData& bytes, std::uint64_t at,
                                       std::uint64_t size) {
  // `at` is compared before the subtraction, which would wrap for a position past the end.
  if (size == 0 || size > 8 || at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint64_t n = 0;
  for (std::uint64_t i = 0; i < size; ++i) n = n << 8 | bytes[at + i];
  return n;
}

std::optional<BinaryPlistTables> BinaryPlistTables::of(const PlistData& bytes) {
  if (!isBinaryPlist(bytes) || bytes.size() < kHeaderSize + kTrailerSize) return std::nullopt;
  // The trailer: the sizes of an offset and of an object reference at bytes
  // 6 and 7, the number of objects at 8, the root object at 16 and the
  // offset table's place at 24, big-endian.
  const std::uint64_t trailer = bytes.size() - kTrailerSize;
  const std::uint64_t offsetSize = bytes[trailer + 6];
  const std::uint64_t referenceSize = bytes[trailer + 7];
  const auto count = bigEndian(bytes, trailer + 8, 8);
  const auto root = bigEndian(bytes, trailer + 16, 8);
  const auto table = bigEndian(bytes, trailer + 24, 8);
  // Dividing the room for the table avoids a product that could overflow, and bounds `count` by
  // the list's own length.
  if (!count || !root || !table || offsetSize == 0 || offsetSize > 8 || referenceSize == 0 ||
      referenceSize > 8 || *table > trailer || *count > (trailer - *table) / offsetSize)
    return std::nullopt;
  return BinaryPlistTables{bytes, offsetSize, referenceSize, *count, *root, *table};
}

std::optional<std::uint64_t> BinaryPlistTables::object(std::uint64_t i,
                                                       std::uint64_t lowest) const {
  if (i >= count) return std::nullopt;
  const auto at = bigEndian(bytes, table + i * offsetSize, offsetSize);
  if (!at || *at < lowest || *at >= table) return std::nullopt;
  return at;
}

std::optional<std::uint64_t> BinaryPlistTables::reference(std::uint64_t at) const {
  return bigEndian(bytes, at, referenceSize);
}

// `at` must lie within the bytes and `unit` must not be zero. For example, 0x5F 0x11 0x01 0x00
// gives two length bytes, a length of 256 and a start of `at` + 4.
std::optional<BinaryPlistTables::Contents> BinaryPlistTables::contents(std::uint64_t at,
                                                                       std::uint64_t unit) const {
  constexpr std::uint8_t kIntegerKind = 0x10;
  Contents c{at + 1, bytes[at] & 0x0Fu};
  if (c.length == 0x0F) {
    if (c.start >= table || (bytes[c.start] & 0xF0) != kIntegerKind) return std::nullopt;
    // Capped at 16 bytes, a size `bigEndian` then refuses.
    const std::uint64_t size = std::uint64_t{1} << std::min(bytes[c.start] & 0x0F, 4);
    const auto n = bigEndian(bytes, c.start + 1, size);
    if (!n) return std::nullopt;
    c = {c.start + 1 + size, *n};
  }
  if (c.start > table || c.length > (table - c.start) / unit) return std::nullopt;
  return c;
}

}  // namespace platform
