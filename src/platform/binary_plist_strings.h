// A binary property list whose root is an array of strings, read and written
// whole. The property-list library keeps strings as C strings: it ends an
// ASCII string object at a zero byte when reading and every string at one
// when writing. A Finder tag name can hold U+0000, which the Mac stores in
// the string object as any other character. Pure functions of their bytes.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/plist.h"

namespace platform {

// The root array's strings in order, as UTF-8: ASCII objects byte for byte
// (bytes that form no UTF-8 become U+FFFD, as decodePlist reads them),
// UTF-16 objects converted (a lone surrogate becomes U+FFFD). The list is
// followed from its trailer through the offset table to the root and its
// references, with offsets and references of 1 to 8 bytes and lengths in the
// marker or in an integer after it. Absent for bytes that are no binary list,
// whose tables lead outside the list, or whose root is no array of strings.
std::optional<std::vector<std::string>> binaryPlistRootStrings(const PlistData& bytes);

// A binary list whose root is an array of `strings`: the array first, then
// one object per string, ASCII when every character is one, else UTF-16;
// offsets and references of as few bytes as hold them. Absent when a string
// is not UTF-8.
std::optional<PlistData> encodeBinaryPlistStrings(const std::vector<std::string>& strings);

}  // namespace platform
