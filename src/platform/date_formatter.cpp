/*
 * Holds one ICU formatter, opened in the constructor and closed with its Format; a failed open
 * leaves the pointer null, which string() checks.
 */
#include "platform/date_formatter.h"

#include <unicode/udat.h>

#include "platform/calendar.h"
#include "platform/icu_text.h"

namespace platform {

struct DateFormatter::Format {
  UDateFormat* format = nullptr;
  ~Format() {
    if (format) udat_close(format);
  }
};

DateFormatter::DateFormatter(const std::string& format) : format_(std::make_unique<Format>()) {
  const Calendar user = Calendar::current();
  const std::u16string zone = utf16(user.timeZone());
  const std::u16string pattern = utf16(format);
  UErrorCode status = U_ZERO_ERROR;
  // UDAT_PATTERN in both style arguments makes ICU use the pattern text rather than a preset
  // style.
  UDateFormat* f =
      udat_open(UDAT_PATTERN, UDAT_PATTERN, user.locale().c_str(),
                reinterpret_cast<const UChar*>(zone.data()), static_cast<int32_t>(zone.size()),
                reinterpret_cast<const UChar*>(pattern.data()),
                static_cast<int32_t>(pattern.size()), &status);
  if (U_SUCCESS(status)) format_->format = f;
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(base::Date date) const {
  if (!format_->format) return {};
  UChar out[256];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n =
      udat_format(format_->format, date.unixTime() * 1000.0, out, 256, nullptr, &status);
  // Text longer than 256 UTF-16 units sets a failure status and gives an empty string, not a cut
  // one; exactly 256 passes unterminated, since the length goes along.
  if (U_FAILURE(status) || n > 256) return {};
  return utf8(out, n);
}

}  // namespace platform
