/*
 * Joins strings into one list as a locale writes it, through ICU's list formatter. The items
 * become UTF-16, a first formatting call measures the result, a second writes it, and the text is
 * turned back into UTF-8. Where ICU reports a failure, the items are joined with commas instead.
 */
#include "platform/list_formatter.h"

#include <unicode/ulistformatter.h>
#include <unicode/uloc.h>

#include <memory>

#include "platform/icu_text.h"
#include "platform/platform.h"
#include "platform/system_info.h"

namespace platform {

namespace {

std::string joinedPlainly(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out;
}

}  // namespace

std::string localizedList(const std::vector<std::string>& items, const std::string& locale) {
  if (items.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UListFormatter, decltype(&ulistfmt_close)> formatter(
      ulistfmt_open(locale.c_str(), &status), &ulistfmt_close);
  if (U_FAILURE(status) || !formatter) return joinedPlainly(items);
  std::vector<std::u16string> texts;
  texts.reserve(items.size());
  for (const std::string& item : items) texts.push_back(utf16(item));
  // These point into the strings of `texts`, which must stay unchanged until the last formatting
  // call.
  std::vector<const UChar*> pointers;
  std::vector<int32_t> lengths;
  for (const std::u16string& text : texts) {
    pointers.push_back(text.data());
    lengths.push_back(static_cast<int32_t>(text.size()));
  }
  const auto count = static_cast<int32_t>(texts.size());
  const int32_t needed =
      ulistfmt_format(formatter.get(), pointers.data(), lengths.data(), count, nullptr, 0, &status);
  // Measuring without a buffer normally ends in the overflow error, so only other errors count as
  // failures.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return joinedPlainly(items);
  std::u16string out(static_cast<std::size_t>(needed), u'\0');
  // ICU functions do nothing when handed a failed status, so the overflow must be cleared first.
  status = U_ZERO_ERROR;
  ulistfmt_format(formatter.get(), pointers.data(), lengths.data(), count, out.data(), needed,
                  &status);
  if (U_FAILURE(status)) return joinedPlainly(items);
  return utf8(out.data(), needed);
}

std::string localizedList(const std::vector<std::string>& items) {
  std::string locale;
  if (Platform::isInstalled()) locale = Platform::current().systemInfo().localeIdentifier();
  // The name is also empty when no platform is installed.
  return localizedList(items, locale.empty() ? uloc_getDefault() : locale);
}

}  // namespace platform
