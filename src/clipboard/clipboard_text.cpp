#include "clipboard/clipboard_text.h"

#include <pango/pango.h>

#include <algorithm>
#include <vector>

namespace strandle {

namespace {

// The length of the UTF-8 sequence that a lead byte starts; 0 for a byte
// that cannot start one.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the sequence at a byte, at least 1 so that a walk ends.
std::size_t step(std::string_view text, std::size_t at) {
  const int length = sequenceLength(static_cast<unsigned char>(text[at]));
  return length == 0 ? 1 : static_cast<std::size_t>(length);
}

// The code point at `at` of a valid UTF-8 text, and its length.
char32_t decodeAt(std::string_view text, std::size_t at, int& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = sequenceLength(lead);
  if (length <= 1) {
    length = 1;
    return lead;
  }
  char32_t c = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return c;
}

bool isWhiteSpaceOrNewline(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool isValidUTF8(std::string_view text) {
  // GLib's check stops at a NUL byte, which is a valid character (U+0000):
  // each run between two NULs is checked on its own.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    if (!g_utf8_validate(text.data() + start, static_cast<gssize>(end - start), nullptr))
      return false;
    start = end + 1;
  }
  return true;
}

bool isBlankText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    int length = 0;
    if (!isWhiteSpaceOrNewline(decodeAt(text, at, length))) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

std::string_view trimmedOfWhiteSpaceAndNewlines(std::string_view text) {
  std::size_t start = text.size(), end = 0;
  for (std::size_t at = 0; at < text.size();) {
    int length = 0;
    if (!isWhiteSpaceOrNewline(decodeAt(text, at, length))) {
      if (start == text.size()) start = at;
      end = at + static_cast<std::size_t>(length);
    }
    at += static_cast<std::size_t>(length);
  }
  return start < end ? text.substr(start, end - start) : std::string_view();
}

std::string firstCharacters(std::string_view text, std::size_t count) {
  // A text of no more code points than `count` has no more characters either.
  std::size_t codePoints = 0;
  for (std::size_t at = 0; at < text.size() && codePoints <= count; at += step(text, at))
    ++codePoints;
  if (codePoints <= count) return std::string(text);

  // Look at a growing prefix: a boundary inside it is final, since the rules
  // decide a boundary from the characters before it and the one after; the
  // prefix's own end is no boundary unless the prefix is the whole text.
  PangoLanguage* language = pango_language_from_string("en");
  for (std::size_t window = count + 256;; window *= 2) {
    std::size_t bytes = text.size();
    bool whole = true;
    {
      std::size_t at = 0, chars = 0;
      while (at < text.size() && chars < window) {
        at += step(text, at);
        ++chars;
      }
      if (at < text.size()) {
        bytes = at;
        whole = false;
      }
    }
    const glong chars = g_utf8_strlen(text.data(), static_cast<gssize>(bytes));
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(bytes), -1, language, attrs.data(),
                        static_cast<int>(attrs.size()));
    std::size_t clusters = 0;
    const glong last = whole ? chars : chars - 1;
    for (glong i = 1; i <= last; ++i) {
      const bool boundary = attrs[static_cast<std::size_t>(i)].is_cursor_position || i == chars;
      if (!boundary) continue;
      if (++clusters == count) {
        const char* end = g_utf8_offset_to_pointer(text.data(), i);
        return std::string(text.substr(0, static_cast<std::size_t>(end - text.data())));
      }
    }
    if (whole) return std::string(text);
  }
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = step(text, at);
    units += length == 4 ? 2 : 1;
    at += length;
  }
  return units;
}

}  // namespace strandle
