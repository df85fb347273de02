#include "ui/format.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::string formatNumber(double v) {
  if (std::abs(v) < 0.005) v = 0;
  // Sized by a first call: a huge number takes over 300 digits.
  const int length = std::snprintf(nullptr, 0, "%.2f", v);
  if (length <= 0) return "0";
  std::string out(static_cast<std::size_t>(length), '\0');
  std::snprintf(out.data(), out.size() + 1, "%.2f", v);
  // Trailing zeros and a bare decimal point go, for a fraction only.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") return "0";
  return out;
}

std::string formatRect(const base::Rect& r) {
  if (r.isNull()) return "[null]";
  // Appended piece by piece (chained string sums trip a false warning of g++ 12).
  std::string out = "[";
  out += formatNumber(r.origin.x);
  out += ", ";
  out += formatNumber(r.origin.y);
  out += ", ";
  out += formatNumber(r.size.width);
  out += ", ";
  out += formatNumber(r.size.height);
  out += "]";
  return out;
}

}  // namespace ui
