// How large a binary property list grows when it is read into a tree of
// values. The format lets any number of references share one object, so a
// list of 760 bytes can stand for eight million strings; the property-list
// library makes every one of them, and decodePlist writes them out again as
// text to read the keys. Measured from the list's own tables before
// anything is read, each object once, without recursion however deep the
// list nests. Used only inside the platform layer.

#pragma once

#include <cstdint>
#include <optional>

#include "platform/plist.h"

namespace platform {

// The bytes a read of the list holds, each value weighed as it is held
// (`kValueWeight` for the value, `kContentsCopies` times its text: a line,
// its indentation and its contents), to be held to `kReadBound`. Objects
// are found as the library finds them, anywhere before the offset table.
// None for bytes that are no binary list and for a list that cannot be
// read: a reference past the objects or outside the list, a collection
// whose references lie past the offset table, a reference back to a
// collection that holds it, an object of a kind the library does not read
// (a null, a fill byte, a marker no reader knows, an empty UTF-16 string),
// a dictionary key that is no string, offsets or references of more than
// 8 bytes, a length in an integer of more than 8, and values nested in
// more than `kMostNesting` collections. So a list measured is one that
// would parse: one too large to read is told apart from a broken one.
std::optional<std::uint64_t> binaryPlistExpansion(const PlistData& bytes);

}  // namespace platform
