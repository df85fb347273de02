#pragma once
// The few Unicode rules the clipboard history applies to copied text, on
// UTF-8 strings: whether a text holds anything but white space and line
// breaks, cutting a text after a number of characters (user-perceived
// characters, so that an accent or an emoji sequence is never split), and
// the length a log line reports, in UTF-16 code units.

#include <cstddef>
#include <string>
#include <string_view>

namespace strandle {

bool isValidUTF8(std::string_view text);
// True when the text is empty after trimming white space and line breaks
// (tab, the line and paragraph breaks, and the space separators).
bool isBlankText(std::string_view text);
// A valid UTF-8 text without those characters at either end
// (trimmingCharacters(in: .whitespacesAndNewlines)); a view into `text`.
std::string_view trimmedOfWhiteSpaceAndNewlines(std::string_view text);
// The first `count` characters (extended grapheme clusters) of a valid UTF-8 text.
std::string firstCharacters(std::string_view text, std::size_t count);
// The number of UTF-16 code units of a valid UTF-8 text.
std::size_t utf16Length(std::string_view text);

}  // namespace strandle
