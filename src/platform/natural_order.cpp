#include "platform/natural_order.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/utf16_units.h"

namespace platform {

namespace {

// Where ICU's sort keys put their levels: a separator byte between the
// primary and the secondary weights, a zero byte at the end; common
// secondary weights run-length coded, at most 33 to a byte, longer runs
// with a middle byte per 33.
constexpr std::uint8_t kLevelSeparator = 1;
constexpr int kCommonRunMax = 33;
constexpr std::uint8_t kCommonMiddleStep = 0x20;
constexpr std::uint8_t kCommonHighStep = 0x40;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
std::uint32_t digit(char c) {
  return static_cast<std::uint32_t>(c - '0');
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

NaturalCollation makeUserCollation() {
  // The C library's "POSIX" locale orders every capital before every small
  // letter: it stands for no choice of the user, so the root order is taken.
  const std::string locale = uloc_getDefault();
  return NaturalCollation(locale.find("POSIX") == std::string::npos ? locale.c_str() : "");
}

const NaturalCollation& userCollation() {
  static const NaturalCollation shared = makeUserCollation();
  return shared;
}

}  // namespace

void NaturalCollation::Close::operator()(UCollator* c) const {
  ucol_close(c);
}

NaturalCollation::NaturalCollation(const char* locale) {
  UErrorCode status = U_ZERO_ERROR;
  collator_.reset(ucol_open(locale, &status));
  if (U_FAILURE(status) || !collator_) {
    status = U_ZERO_ERROR;
    collator_.reset(ucol_open("", &status));  // the root order
  }
  if (!collator_) return;
  // Accents count, case does not; digits by value.
  ucol_setAttribute(collator_.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
  ucol_setAttribute(collator_.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
  hasTable_ = U_SUCCESS(status) && makeTable();
}

NaturalCollation::~NaturalCollation() = default;

int NaturalCollation::compare(std::string_view a, std::string_view b) const {
  const auto bytewise = [&] { return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1); };
  if (!collator_) return bytewise();
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r =
      ucol_strcollUTF8(collator_.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return bytewise();
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void NaturalCollation::appendKey(std::string_view name, std::string& keys) const {
  if (hasTable_ && appendTableKey(name, keys)) return;
  appendCollatorKey(name, keys);
}

void NaturalCollation::appendCollatorKey(std::string_view name, std::string& keys) const {
  const UCollator* c = collator_.get();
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

// The primary weights of a run of ASCII digits, as the collator's numeric
// order writes them: leading zeros dropped, the value in one weight up to
// seven digits, else as pairs of digits behind their count, at most 254
// digits to a segment. Gives the count of weights.
std::size_t NaturalCollation::appendDigits(const char* digits, std::size_t count,
                                           char*& out) const {
  // Most numbers in names: below 10234, one weight of one or two bytes
  // (leading zeros add nothing to the value).
  if (count <= 5) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + digit(digits[i]);
    if (value < 74) {
      out[0] = static_cast<char>(numericLead_);
      out[1] = static_cast<char>(2 + value);
      out += 2;
      return 1;
    }
    if (value < 74 + 40 * 254) {
      value -= 74;
      out[0] = static_cast<char>(numericLead_);
      out[1] = static_cast<char>(76 + value / 254);
      out[2] = static_cast<char>(2 + value % 254);
      out += 3;
      return 1;
    }
  }
  std::size_t weights = 0;
  const auto put = [&](std::uint32_t primary) {  // the lead byte, then the non-zero bytes
    ++weights;
    *out++ = static_cast<char>(numericLead_);
    for (int shift = 16; shift >= 0; shift -= 8) {
      const auto byte = static_cast<std::uint8_t>(primary >> shift);
      if (byte == 0) break;
      *out++ = static_cast<char>(byte);
    }
  };
  std::size_t pos = 0;
  do {
    while (pos + 1 < count && digits[pos] == '0') ++pos;
    const std::size_t length = std::min<std::size_t>(count - pos, 254);
    const char* d = digits + pos;
    pos += length;
    if (length <= 7) {
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < length; ++i) value = value * 10 + digit(d[i]);
      if (value < 74) {
        put((2 + value) << 16);
        continue;
      }
      value -= 74;
      if (value < 40 * 254) {
        put(((76 + value / 254) << 16) | ((2 + value % 254) << 8));
        continue;
      }
      value -= 40 * 254;
      if (value < 16 * 254 * 254) {
        std::uint32_t primary = 2 + value % 254;
        value /= 254;
        primary |= (2 + value % 254) << 8;
        value /= 254;
        primary |= (116 + value % 254) << 16;
        put(primary);
        continue;
      }
    }
    // The count of pairs, then the pairs as 11 + 2 * pair, the last one
    // less one, three bytes to a weight; trailing "00" pairs dropped.
    const std::size_t pairs = (length + 1) / 2;
    std::uint32_t primary = static_cast<std::uint32_t>(128 + pairs) << 16;
    std::size_t end = length;
    while (d[end - 1] == '0' && d[end - 2] == '0') end -= 2;
    std::uint32_t pair;
    std::size_t at;
    if (end & 1) {
      pair = digit(d[0]);
      at = 1;
    } else {
      pair = digit(d[0]) * 10 + digit(d[1]);
      at = 2;
    }
    pair = 11 + 2 * pair;
    int shift = 8;
    while (at < end) {
      if (shift == 0) {
        put(primary | pair);
        primary = 0;
        shift = 16;
      } else {
        primary |= pair << shift;
        shift -= 8;
      }
      pair = 11 + 2 * (digit(d[at]) * 10 + digit(d[at + 1]));
      at += 2;
    }
    put(primary | ((pair - 1) << shift));
  } while (pos < count);
  return weights;
}

bool NaturalCollation::appendTableKey(std::string_view name, std::string& keys) const {
  const std::size_t start = keys.size();
  // At most four bytes of primary weights a byte of the name.
  keys.resize(start + name.size() * 4 + 1);
  char* const begin = keys.data() + start;
  char* out = begin;
  // The secondary weights, written after the primary ones: runs of the
  // common weight counted, the accents' weights kept here.
  char secondary[256];
  std::size_t secondaryLength = 0;
  std::size_t run = 0;
  const auto endRun = [&](bool beforeHigher) {
    if (run == 0) return true;
    std::size_t count = run - 1;
    run = 0;
    if (secondaryLength + count / kCommonRunMax + 2 > std::size(secondary)) return false;
    for (; count >= kCommonRunMax; count -= kCommonRunMax)
      secondary[secondaryLength++] = static_cast<char>(commonSecondary_ + kCommonMiddleStep);
    secondary[secondaryLength++] = static_cast<char>(
        beforeHigher ? commonSecondary_ + kCommonHighStep - count : commonSecondary_ + count);
    return true;
  };
  for (std::size_t i = 0; i < name.size();) {
    // Most characters: ASCII letters and punctuation with one element each.
    const std::size_t plain = i;
    for (; i < name.size(); ++i) {
      const Plain& p = plain_[static_cast<unsigned char>(name[i])];
      if (p.length == 0) break;
      std::memcpy(out, p.primary.data(), 4);  // there is room for four
      out += p.length;
    }
    run += i - plain;
    if (i == name.size()) break;
    unsigned c = static_cast<unsigned char>(name[i]);
    std::size_t width = 1;
    if (c >= 0x80) {  // U+00C0 to U+00FF, two bytes in UTF-8
      if (c != 0xC3 || i + 1 == name.size() ||
          (static_cast<unsigned char>(name[i + 1]) & 0xC0) != 0x80)
        return keys.resize(start), false;
      c = 0xC0 + (static_cast<unsigned char>(name[i + 1]) & 0x3F);
      width = 2;
    }
    const Weights& w = table_[c];
    switch (w.kind) {
      case kIgnorable:
        break;
      case kSimple:
      case kAccented:
        std::memcpy(out, w.primary.data(), 4);  // there is room for four
        out += w.primaryLength;
        ++run;
        if (w.kind == kAccented) {
          if (!endRun(true) || secondaryLength == std::size(secondary))
            return keys.resize(start), false;
          secondary[secondaryLength++] = static_cast<char>(w.accent);
        }
        break;
      case kDigit: {
        std::size_t end = i;
        while (end < name.size() && isDigit(name[end])) ++end;
        run += appendDigits(name.data() + i, end - i, out);
        width = end - i;
        break;
      }
      default:
        keys.resize(start);
        return false;
    }
    i += width;
  }
  if (!endRun(false)) return keys.resize(start), false;
  const std::size_t primaryLength = static_cast<std::size_t>(out - begin);
  keys.resize(start + primaryLength + 1 + secondaryLength);
  keys[start + primaryLength] = static_cast<char>(kLevelSeparator);
  std::copy_n(secondary, secondaryLength,
              keys.begin() + static_cast<std::ptrdiff_t>(start + primaryLength + 1));
  return true;
}

// Each character's weights, read from its key: an ASCII character with one
// collation element (primary weights, then the common secondary one), none
// (ignorable), or a digit goes in the table, and so does a Latin letter
// (U+00C0 to U+00FF) with one element or one and an accent's; one of a
// contraction of such characters, or whose weights repeat compressed, does
// not. The table is then checked against the collator on names that reach
// every part of it.
bool NaturalCollation::makeTable() {
  UErrorCode status = U_ZERO_ERROR;
  if (ucol_getAttribute(collator_.get(), UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE ||
      ucol_getAttribute(collator_.get(), UCOL_FRENCH_COLLATION, &status) != UCOL_OFF ||
      ucol_getAttribute(collator_.get(), UCOL_CASE_LEVEL, &status) != UCOL_OFF || U_FAILURE(status))
    return false;
  const auto key = [&](std::string_view text) {
    std::string k;
    appendCollatorKey(text, k);
    return k;
  };
  const std::string zero = key("0");
  if (zero.size() != 4 || zero[1] != 2 || zero[2] != kLevelSeparator) return false;
  numericLead_ = static_cast<std::uint8_t>(zero[0]);
  commonSecondary_ = static_cast<std::uint8_t>(zero[3]);
  const char separator = static_cast<char>(kLevelSeparator);
  const char common = static_cast<char>(commonSecondary_);
  const char high = static_cast<char>(commonSecondary_ + kCommonHighStep);
  for (unsigned c = 1; c < table_.size(); ++c) {
    if (c >= 0x80 && (c < 0xC0 || c == 0xD7 || c == 0xF7)) continue;  // not letters
    Weights& w = table_[c];
    if (c >= '0' && c <= '9') {
      w.kind = kDigit;
      continue;
    }
    std::string one;
    if (c < 0x80) {
      one = std::string(1, static_cast<char>(c));
    } else {
      one = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    const std::string k = key(one);
    if (c < 0x80 && k == std::string(1, separator)) {
      w.kind = kIgnorable;
      continue;
    }
    const std::size_t at = k.find(separator);
    if (at == 0 || at > w.primary.size() || at == std::string::npos) continue;
    const std::string primary = k.substr(0, at);
    const std::string secondary = k.substr(at + 1);
    std::string twice;
    Kind kind = kCollator;
    if (secondary == std::string(1, common)) {
      kind = kSimple;
      twice = primary + primary + separator + static_cast<char>(commonSecondary_ + 1);
    } else if (c >= 0xC0 && secondary.size() == 2 && secondary[0] == high &&
               static_cast<std::uint8_t>(secondary[1]) > commonSecondary_) {
      kind = kAccented;
      twice = primary + primary + separator + secondary + secondary;
      w.accent = static_cast<std::uint8_t>(secondary[1]);
    }
    if (kind == kCollator || key(one + one) != twice) continue;
    w.kind = kind;
    std::copy(primary.begin(), primary.end(), w.primary.begin());
    w.primaryLength = static_cast<std::uint8_t>(primary.size());
  }
  // Characters of contractions made of such characters alone go to the
  // collator. The root order has none; a locale's own are among what it
  // tailors (asking for every contraction instead takes tens of
  // milliseconds).
  USet* tailored = ucol_getTailoredSet(collator_.get(), &status);
  UChar text[64];
  for (int32_t i = 0, n = U_SUCCESS(status) ? uset_getItemCount(tailored) : 0; i < n; ++i) {
    UChar32 first = 0, last = 0;
    UErrorCode itemStatus = U_ZERO_ERROR;
    const int32_t length =
        uset_getItem(tailored, i, &first, &last, text, std::size(text), &itemStatus);
    if (length <= 0 || U_FAILURE(itemStatus)) continue;
    if (std::all_of(text, text + length, [](UChar u) { return u <= 0xFF; }))
      for (int32_t j = 0; j < length; ++j) table_[text[j]].kind = kCollator;
  }
  uset_close(tailored);
  if (U_FAILURE(status)) return false;
  for (unsigned c = 0; c < 0x80; ++c)
    if (table_[c].kind == kSimple) plain_[c] = {table_[c].primary, table_[c].primaryLength};
  // The check: every kind of character, digits of every length, long runs
  // of common weights before and after accents; a table that differs
  // anywhere is not used.
  std::string allPrintable;
  for (char c = ' '; c < 0x7f; ++c) allPrintable += c;
  const std::string probes[] = {
      allPrintable,
      "Report 12.txt",
      "v1.10 - 007 (copy)",
      "\t a\x01"
      "b",
      "0 9 73 74 10233 10234 1042489 1042490 1234567 99999999",
      "12345678901234567890123456789 100 1000000000000000000",
      std::string(40, 'x') + "0000" + std::string(70, '-'),
      std::string(300, '7') + " " + std::string(255, '0') + "1",
      std::string(509, '9') + "00" + std::string(40, '1'),
      "\u00C4pfel 12.txt",
      "\u00E9t\u00E9 \u00C0\u00C9\u00CE\u00D5\u00DC\u00E7\u00F1\u00E5\u00FF",
      std::string(40, 'x') + "\u00E9" + std::string(70, '-') + "\u00F6\u00D6"};
  for (const std::string& probe : probes) {
    std::string fast;
    hasTable_ = true;
    const bool written = appendTableKey(probe, fast);
    hasTable_ = false;
    if (written && fast != key(probe)) return false;
  }
  return true;
}

int localizedStandardCompare(std::string_view a, std::string_view b) {
  return userCollation().compare(a, b);
}

void appendNaturalSortKey(std::string_view name, std::string& keys) {
  userCollation().appendKey(name, keys);
}

std::string naturalSortKey(std::string_view name) {
  std::string key;
  appendNaturalSortKey(name, key);
  return key;
}

namespace {

// A UTF-8 text through one of ICU's UTF-16 case mappings, which may
// lengthen it; the text itself when ICU refuses. A lone surrogate stays the
// unit it is, as in the Mac's strings, apart from U+FFFD.
template <class Mapping>
std::string caseMapped(std::string_view text, Mapping map) {
  std::optional<std::u16string> units = unitsOfText(text);
  const std::u16string source = units ? std::move(*units) : utf16(text);
  std::u16string mapped(source.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = map(
      reinterpret_cast<UChar*>(mapped.data()), static_cast<int32_t>(mapped.size()),
      reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()), &status);
  if (U_FAILURE(status)) return std::string(text);
  return textOfUnits(std::u16string_view(mapped.data(), static_cast<std::size_t>(length)));
}

}  // namespace

std::string caseFolded(std::string_view text) {
  return caseMapped(
      text, [](UChar* to, int32_t room, const UChar* from, int32_t length, UErrorCode* status) {
        return u_strFoldCase(to, room, from, length, U_FOLD_CASE_DEFAULT, status);
      });
}

std::string lowercased(std::string_view text) {
  return caseMapped(
      text, [](UChar* to, int32_t room, const UChar* from, int32_t length, UErrorCode* status) {
        return u_strToLower(to, room, from, length, "", status);  // the root locale
      });
}

}  // namespace platform
