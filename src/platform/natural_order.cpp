#include "platform/natural_order.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

struct CollatorClose {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorClose>;

Collator makeCollator() {
  UErrorCode status = U_ZERO_ERROR;
  // The C library's "POSIX" locale orders every capital before every small
  // letter: it stands for no choice of the user, so the root order is taken.
  const std::string locale = uloc_getDefault();
  Collator collator(
      ucol_open(locale.find("POSIX") == std::string::npos ? locale.c_str() : "", &status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(ucol_open("", &status));  // the root order
  }
  if (!collator) return collator;
  // Accents count, case does not; digits by value.
  ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
  return collator;
}

const UCollator* collator() {
  static const Collator shared = makeCollator();
  return shared.get();
}

std::u16string utf16(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                       &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                       &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

int localizedStandardCompare(std::string_view a, std::string_view b) {
  const UCollator* c = collator();
  if (!c) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                              static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string naturalSortKey(std::string_view name) {
  const UCollator* c = collator();
  if (!c) return std::string(name);
  // Straight from the UTF-8 bytes, in parts, into a buffer on the stack:
  // no UTF-16 copy and, for usual names, one allocation.
  UCharIterator text;
  uiter_setUTF8(&text, name.data(), static_cast<int32_t>(name.size()));
  uint32_t state[2] = {0, 0};
  std::string key;
  uint8_t part[256];
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucol_nextSortKeyPart(c, &text, state, part, sizeof part, &status);
    if (U_FAILURE(status)) return std::string(name);
    key.append(reinterpret_cast<const char*>(part), static_cast<std::size_t>(n));
    if (n < static_cast<int32_t>(sizeof part)) break;
  }
  return key;
}

std::string caseFolded(std::string_view text) {
  const std::u16string source = utf16(text);
  std::u16string folded(source.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                    reinterpret_cast<const UChar*>(source.data()),
                    static_cast<int32_t>(source.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
  int32_t written = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written,
              reinterpret_cast<const UChar*>(folded.data()), length, &status);
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace platform
