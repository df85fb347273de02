// The tables of a binary property list as the platform's own readers follow
// them: the trailer at the end, the offset table it points to, and each
// object's marker with the length in it or in an integer after it. The
// format lets any number of references share one object, so a list of a few
// hundred bytes can stand for millions of values; the readers visit each
// object once and hold what they make of a list within the bounds of
// platform/read_bounds.h.
// Used only inside the platform layer. Pure functions of their bytes.

#pragma once

#include <cstdint>
#include <optional>

#include "platform/plist.h"
#include "platform/read_bounds.h"

namespace platform {

// `size` bytes at `at` as a big-endian number; none past the end.
std::optional<std::uint64_t> bigEndian(const PlistData& bytes, std::uint64_t at,
                                       std::uint64_t size);

struct BinaryPlistTables {
  static constexpr std::uint64_t kHeaderSize = 8;  // "bplist00"
  static constexpr std::uint64_t kTrailerSize = 32;

  // The sizes of an offset and of an object reference (1 to 8 bytes), the
  // number of objects, the root object and the offset table's place. None
  // for bytes that are no binary list or whose offset table does not lie
  // between the header and the trailer.
  static std::optional<BinaryPlistTables> of(const PlistData& bytes);

  // Where object `i` starts; none for a reference past the objects or an
  // offset outside [`lowest`, the offset table).
  std::optional<std::uint64_t> object(std::uint64_t i, std::uint64_t lowest = kHeaderSize) const;
  // The object reference at `at`; none past the list.
  std::optional<std::uint64_t> reference(std::uint64_t at) const;

  // Where the contents of the object at `at` start and how many units of
  // `unit` bytes they hold; none when a unit would lie in the offset table
  // or past it.
  struct Contents {
    std::uint64_t start;
    std::uint64_t length;
  };
  std::optional<Contents> contents(std::uint64_t at, std::uint64_t unit) const;

  const PlistData& bytes;
  std::uint64_t offsetSize;
  std::uint64_t referenceSize;
  std::uint64_t count;
  std::uint64_t root;
  std::uint64_t table;
};

}  // namespace platform
