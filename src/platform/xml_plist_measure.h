// What a property list in the XML form makes when it is read, told from
// its text before it is parsed: whether the property-list library parses
// it at all, how deep it nests, what its values weigh as they are held and
// what its root is. The library parses the text without recursion, but
// frees, copies and writes the tree it makes one frame a level, and every
// value it reads is an object of its own: a list nested tens of thousands
// deep, or millions of "<true/>", must not reach it. So the text is walked
// by the library's own rules, step by step, making no value: a list too
// large to read is then one the library would read, and whatever it
// refuses at one size is refused at every size.
// Used only inside the platform layer. A pure function of its bytes.

#pragma once

#include <cstdint>
#include <optional>

#include "platform/plist.h"

namespace platform {

struct XmlPlistMeasure {
  // The most arrays and dictionaries one inside another, an empty one
  // counted as the others are, counting up to one past `kMostNesting`: the
  // walk stops there, and whether the rest would parse is not known.
  std::uint64_t nesting = 0;
  // The bytes a read holds, each value weighed as the binary measure weighs
  // it (`kValueWeight` for the value, `kContentsCopies` times its text); a
  // dictionary's key is weighed as a value.
  std::uint64_t weight = 0;
  // What the library makes the root: a dictionary, or an array whose every
  // element is a string (as the library makes them: "string", or "key"
  // where no dictionary takes it as a key).
  bool isDictionary = false;
  bool isArrayOfStrings = false;
};

// None when the library refuses the text, as plist_from_memory does: under
// eight bytes; text outside a tag; a tag, comment, processing instruction,
// character data section or document type not closed; an element it does
// not know, or one inside a value's text; an end tag that closes another
// element; an entity it does not know ("&bogus;", "&#0;", "&#x110000;", a
// "&" with no ";" after it) in a string or key; a dictionary value with no
// key before it; an empty "plist" element; no value at all. The library
// ends its read at the end of the first value that is no array or
// dictionary, when the root closes, or at a "plist" tag once the root is
// read and every tag is closed: what follows is not read, nor looked at
// here. Its quirks are followed as they are (a "<key/>" is an empty string,
// not a key; an entity's name is known by its start, so "&ltx;" reads as
// "<").
std::optional<XmlPlistMeasure> measureXmlPlist(const PlistData& bytes);

}  // namespace platform
