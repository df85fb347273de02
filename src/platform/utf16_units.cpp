/*
 * Converts UTF-16 units to UTF-8 style bytes and back so that a lone surrogate survives the round
 * trip. textOfUnits accepts any units, joins each proper pair into one code point and has
 * appendCode write it. unitsOfText decodes strictly, returning nullopt at the first malformed
 * sequence, and splits code points above 0xFFFF into pairs again.
 */
#include "platform/utf16_units.h"

#include <cstdint>

namespace platform {

namespace {

void appendCode(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string textOfUnits(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      appendCode(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else {
      appendCode(out, u);
    }
  }
  return out;
}

std::optional<std::u16string> unitsOfText(std::string_view text) {
  // The smallest code each length may carry, indexed by length; a lower one is an overlong form,
  // such as C0 80 for 0.
  static constexpr std::uint32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Length 0 marks a byte that cannot start a sequence: a continuation byte, or F8 and above.
    const std::size_t length = c < 0x80   ? 1
                               : c < 0xC0 ? 0
                               : c < 0xE0 ? 2
                               : c < 0xF0 ? 3
                               : c < 0xF8 ? 4
                                          : 0;
    if (length == 0 || text.size() - i < length) return std::nullopt;
    // Keeps the lead byte's payload bits: for length 3 the mask is 0x0F.
    std::uint32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3F);
    }
    if (code < kLowest[length] || code > 0x10FFFF) return std::nullopt;
    // A four-byte code ends in a low surrogate, so a high one at the back came from its own
    // three-byte form.
    if (code >= 0xDC00 && code <= 0xDFFF && !out.empty() && out.back() >= 0xD800 &&
        out.back() < 0xDC00)
      return std::nullopt;
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

}  // namespace platform
