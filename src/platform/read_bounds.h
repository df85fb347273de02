#pragma once
// What a read of outside input (a property list, a stored JSON text) may
// make of it, whatever the input: how much memory its values take and how
// deep they nest. A stored list of a few hundred bytes can stand for
// millions of values through shared references, and every value read is an
// object of its own; values nested thousands deep are taken apart, copied,
// compared and written by functions that recurse, one frame a level. The
// readers refuse what passes these bounds before they make its values, so
// that every value the program holds fits them, on any thread's stack.
// Pure constants, used by the readers and by what checks a write.

#include <cstdint>

namespace platform {

// The most a read may make of a list, in bytes of its values as they are
// held: 64 MiB, whatever the list's size. A list that holds each value once,
// or a list of strings shared as the Mac's writer shares them, stays far
// within it however it was written; a list whose shared references would
// multiply past it is not read, and is never written over by what a read of
// it would have given.
inline constexpr std::uint64_t kReadBound = std::uint64_t{64} << 20;

// What a read holds of one value beside its contents: the property-list
// library's node of it, the node again in the list written as text to read
// its keys, the text's line and the program's own value, each with the
// allocator's share. Weighed so, a list within `kReadBound` holds some
// 260,000 values and is read in a fraction of a second.
inline constexpr std::uint64_t kValueWeight = 256;
// The copies of a value's contents (a string's text, a data's bytes) that a
// read holds at once, as it holds the value itself.
inline constexpr std::uint64_t kContentsCopies = 4;

// The most arrays and dictionaries (JSON objects) one inside another that a
// read takes: as deep as the Mac's JSON reader goes, far deeper than any
// stored value the program or the Mac writes, and shallow enough that every
// function that follows a value level by level fits on a thread's stack.
inline constexpr std::uint64_t kMostNesting = 512;

}  // namespace platform
