#include "platform/natural_order.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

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

void appendNaturalSortKey(std::string_view name, std::string& keys) {
  const UCollator* c = collator();
  if (!c) {
    keys.append(name);
    return;
  }
  // UTF-16 on the stack (a file name fits: UTF-8 never has fewer bytes than
  // UTF-16 units), then the key straight into the buffer's tail.
  UChar stackText[256];
  std::u16string longText;
  UChar* text = stackText;
  std::size_t capacity = std::size(stackText);
  if (name.size() > capacity) {
    longText.resize(name.size());
    text = reinterpret_cast<UChar*>(longText.data());
    capacity = longText.size();
  }
  // ASCII widened in place; ICU converts from the first other byte on.
  std::size_t ascii = 0;
  while (ascii < name.size() && static_cast<unsigned char>(name[ascii]) < 0x80) {
    text[ascii] = static_cast<UChar>(name[ascii]);
    ++ascii;
  }
  int32_t length = static_cast<int32_t>(ascii);
  if (ascii < name.size()) {
    int32_t rest = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(text + ascii, static_cast<int32_t>(capacity - ascii), &rest,
                         name.data() + ascii, static_cast<int32_t>(name.size() - ascii), 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status)) {
      keys.append(name);
      return;
    }
    length += rest;
  }
  const std::size_t start = keys.size();
  // Most keys need about four bytes a character; a longer one is made again.
  std::size_t room = static_cast<std::size_t>(length) * 4 + 32;
  for (;;) {
    if (keys.capacity() < start + room) keys.reserve(std::max(keys.capacity() * 2, start + room));
    keys.resize(start + room);
    // The length returned counts the key's terminating zero byte.
    const auto needed = static_cast<std::size_t>(
        ucol_getSortKey(c, text, length, reinterpret_cast<uint8_t*>(keys.data() + start),
                        static_cast<int32_t>(room)));
    if (needed == 0) {
      keys.resize(start);
      keys.append(name);
      return;
    }
    if (needed <= room) {
      keys.resize(start + needed - 1);
      return;
    }
    room = needed;
  }
}

std::string naturalSortKey(std::string_view name) {
  std::string key;
  appendNaturalSortKey(name, key);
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
