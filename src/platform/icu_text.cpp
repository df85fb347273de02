/*
 * Converts text between UTF-8 and ICU's UTF-16 in a single pass each way, by allocating for the
 * longest possible result and trimming to the length ICU reports.
 */
#include "platform/icu_text.h"

#include <unicode/ustring.h>

namespace platform {

std::u16string utf16(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length,
                text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string utf8(const UChar* text, int32_t length) {
  // One UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair, two units, needs only four.
  std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, text, length, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace platform
