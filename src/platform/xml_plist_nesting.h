// How deep a property list in the XML form nests, told from its text before
// it is parsed. The property-list library parses the text without
// recursion, but frees, copies and writes the tree it makes one frame a
// level: a list nested tens of thousands deep must not reach it. Used only
// inside the platform layer. A pure function of its bytes.

#pragma once

#include <cstdint>
#include <optional>

#include "platform/plist.h"

namespace platform {

// The most "array" and "dict" elements open at once, counting up to one
// past `kMostNesting` (the scan stops there). Tags are found as the
// library finds them: from each "<" to the next ">", past comments,
// character data sections, processing instructions and the document type
// with its internal subset. None when an end tag closes another element
// than the last one open, or a comment, section or tag is not closed: the
// library reads no such list.
std::optional<std::uint64_t> xmlPlistNesting(const PlistData& bytes);

}  // namespace platform
