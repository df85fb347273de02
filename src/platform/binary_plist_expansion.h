// How large a binary property list grows when it is read into a tree of
// values. The format lets any number of references share one object, so a
// list of 760 bytes can stand for eight million strings; the property-list
// library makes every one of them, and decodePlist writes them out again as
// text to read the keys. Measured from the list's own tables before
// anything is read, each object once. Used only inside the platform layer.

#pragma once

#include <cstdint>
#include <optional>

#include "platform/plist.h"

namespace platform {

// The bytes the list's tree comes to when it is read (an estimate: for each
// value of the tree a line, its indentation and its contents), to be held
// to `kReadBound`. Objects are found as the library finds them, anywhere
// before the offset table. None for bytes that are no binary list and for
// a list whose tables cannot be followed: a reference past the objects or
// outside the list, a collection whose references lie past the offset
// table, a reference back to a collection that holds it (the library reads
// none of these whole), offsets or references of more than 8 bytes, a
// length in an integer of more than 8.
std::optional<std::uint64_t> binaryPlistExpansion(const PlistData& bytes);

}  // namespace platform
