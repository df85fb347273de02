// A binary property list whose root is an array of strings, read and written
// whole. The property-list library keeps strings as C strings: it ends an
// ASCII string object at a zero byte when reading and every string at one
// when writing. A Finder tag name can hold U+0000, which the Mac stores in
// the string object as any other character, and a name stored as UTF-16
// can hold a lone surrogate, which no UTF-8 text holds. Pure functions of
// their bytes.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist.h"

namespace platform {

// The root array's strings in order, as UTF-8: ASCII objects byte for byte
// (bytes that form no UTF-8 become U+FFFD, as decodePlist reads them),
// UTF-16 objects converted, a lone surrogate (which no character holds)
// kept in its own three-byte form, so that the same units are written back.
// The list is followed from its trailer through the offset table to the
// root and its references, with offsets and references of 1 to 8 bytes and
// lengths in the marker or in an integer after it; the first element that
// is no string ends the read, and a string object shared by many references
// is read once. Each element weighs `kValueWeight` and `kContentsCopies`
// times its text, held to `kReadBound` (see platform/read_bounds.h).
struct BinaryPlistRootStrings {
  enum class Outcome {
    read,         // `strings` holds the list (when asked to make it)
    notStrings,   // the root is no array, or holds something that is no string
    notFollowed,  // no binary list, or its tables lead outside it
    tooLarge,     // a list of strings past what a read may make
  };
  Outcome outcome = Outcome::notFollowed;
  std::vector<std::string> strings;
};
BinaryPlistRootStrings readBinaryPlistRootStrings(const PlistData& bytes, bool makesStrings = true);
// The strings when they are read; absent for any other outcome.
std::optional<std::vector<std::string>> binaryPlistRootStrings(const PlistData& bytes);
// Whether the bytes are a list of strings that binaryPlistRootStrings does
// not read for their size alone: a list that must not be written over.
bool binaryPlistRootStringsTooLarge(const PlistData& bytes);

// Text read by binaryPlistRootStrings as it is shown: each lone surrogate
// as U+FFFD.
std::string withLoneSurrogatesReplaced(std::string_view text);

// A binary list whose root is an array of `strings`: the array first, then
// one object per string, ASCII when every character is one, else UTF-16;
// offsets and references of as few bytes as hold them. Absent when a string
// is not UTF-8 (a lone surrogate in its three-byte form is written as that
// one unit).
std::optional<PlistData> encodeBinaryPlistStrings(const std::vector<std::string>& strings);

}  // namespace platform
