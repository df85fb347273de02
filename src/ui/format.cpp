#include "ui/format.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::string formatNumber(double v) {
  if (std::abs(v) < 0.005) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string formatRect(const base::Rect& r) {
  if (r.isNull()) return "[null]";
  return "[" + formatNumber(r.origin.x) + ", " + formatNumber(r.origin.y) + ", " +
         formatNumber(r.size.width) + ", " + formatNumber(r.size.height) + "]";
}

}  // namespace ui
