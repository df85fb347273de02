#pragma once
// The whitespace set (NSCharacterSet.whitespaceCharacterSet): the tab and
// every space separator of Unicode (general category Zs: the space, the
// no-break space, the ideographic space and the rest), but no line break.
// A name the user typed is trimmed by it, so that a space typed with an
// Asian or a French keyboard goes the way a plain one goes while a line
// break stays in the name. Pure; any thread.

#include <string_view>

namespace platform {

// Whether the code point is in the whitespace set.
bool isWhitespace(char32_t c);

// `text` (UTF-8) without the characters of the whitespace set at either end
// (trimmingCharacters(in: .whitespaces)): a view into `text`, empty when
// nothing else is left. Trimming stops at a byte that is not well-formed
// UTF-8, which stays with everything past it.
std::string_view trimmedOfWhitespace(std::string_view text);

}  // namespace platform
