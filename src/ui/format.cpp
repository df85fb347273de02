#include "ui/format.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::string formatNumber(double v) {
  if (std::abs(v) < 0.005) v = 0;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.2f", v);
  // Trailing zeros and a bare decimal point go.
  while (n > 0 && buf[n - 1] == '0') --n;
  if (n > 0 && buf[n - 1] == '.') --n;
  if (n == 2 && buf[0] == '-' && buf[1] == '0') return "0";
  return std::string(buf, static_cast<std::size_t>(n));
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
