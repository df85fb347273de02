// What a property list in the XML form makes when it is read, told from
// its text before it is parsed: how deep it nests and what its values
// weigh as they are held. The property-list library parses the text without
// recursion, but frees, copies and writes the tree it makes one frame a
// level, and every value it reads is an object of its own: a list nested
// tens of thousands deep, or millions of "<true/>", must not reach it.
// Used only inside the platform layer. A pure function of its bytes.

#pragma once

#include <cstdint>
#include <optional>

#include "platform/plist.h"

namespace platform {

struct XmlPlistMeasure {
  // The most "array" and "dict" elements open at once, counting up to one
  // past `kMostNesting` (the scan stops there).
  std::uint64_t nesting = 0;
  // The bytes a read holds, each value weighed as the binary measure weighs
  // it (`kValueWeight` for the value, `kContentsCopies` times its text).
  std::uint64_t weight = 0;
  // Every element is one of a property list's own and every one is closed:
  // a list the library parses, whatever its size.
  bool isWellFormed = true;
};

// Tags are found as the library finds them: from each "<" to the next ">",
// past comments, character data sections, processing instructions and the
// document type with its internal subset. None when an end tag closes
// another element than the last one open, or a comment, section or tag is
// not closed: the library reads no such list.
std::optional<XmlPlistMeasure> measureXmlPlist(const PlistData& bytes);

}  // namespace platform
