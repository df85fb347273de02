/*
 * Trims by stepping over whole code points from the front, then from the back down to where the
 * front stopped, so text of whitespace alone ends as an empty view.
 */
#include "platform/whitespace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace platform {

bool isWhitespace(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  // Tab's category is control, not space separator, hence its own test.
  return code == U'\t' || u_charType(code) == U_SPACE_SEPARATOR;
}

std::string_view trimmedOfWhitespace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t first = 0;
  while (first < length) {
    // U8_NEXT moves `next` even past a character that stays, so `first` follows only after the
    // test.
    int32_t next = first;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !isWhitespace(static_cast<char32_t>(c))) break;
    first = next;
  }
  int32_t end = length;
  while (end > first) {
    int32_t before = end;
    UChar32 c = 0;
    U8_PREV(bytes, first, before, c);
    if (c < 0 || !isWhitespace(static_cast<char32_t>(c))) break;
    end = before;
  }
  return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first));
}

}  // namespace platform
