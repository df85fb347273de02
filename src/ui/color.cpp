/*
 * Reads colours from hex text and writes them back, converting between channels of 0 to 1 and
 * bytes.
 */
#include "ui/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Clamps before scaling, so out-of-range channels still print as two digits; 0.5 becomes 128.
int channel(double v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}
}  // namespace

std::optional<Color> Color::hex(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  // Alpha starts at 1, so six digits give an opaque colour.
  double c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < text.size() / 2; ++i) {
    const int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    c[i] = (hi * 16 + lo) / 255.0;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

std::string Color::hexString() const {
  char buf[16];
  // Tests the rounded alpha: 0.999 becomes 255 and is written without alpha digits.
  if (channel(a) == 255)
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel(r), channel(g), channel(b));
  else
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", channel(r), channel(g), channel(b),
                  channel(a));
  return buf;
}

}  // namespace ui
