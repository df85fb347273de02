// Text as UTF-16 code units and back, keeping a lone surrogate. A string on
// the Mac is UTF-16 and may hold a surrogate without its pair (a Finder tag
// stored so, for one); UTF-8 holds no such unit, so the platform keeps it in
// its own three-byte form, which these conversions read and write. Pure
// functions of their text.

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The units as UTF-8, a lone surrogate in its own three-byte form.
std::string textOfUnits(std::u16string_view units);

// The text as UTF-16 units: UTF-8 in which a lone surrogate may stand in its
// three-byte form; none for any other text, and for a surrogate pair written
// as two such forms, which would read back as one character.
std::optional<std::u16string> unitsOfText(std::string_view text);

}  // namespace platform
