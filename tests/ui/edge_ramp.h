#pragma once
// How far a sharp edge of a test picture spreads once blurred.

#include "ui/bitmap.h"

namespace ui {

// How many pixels of row `y` an edge between x = `from` and x = `to` takes
// to climb from 10% to 90% of the way from its left colour to its right one.
inline int rampWidth(const Bitmap& picture, int y, int from = 40, int to = 180) {
  const double low = picture.pixel(from, y).r, high = picture.pixel(to, y).r;
  int first = -1, last = -1;
  for (int x = from; x <= to; ++x) {
    const double t = (picture.pixel(x, y).r - low) / (high - low);
    if (first < 0 && t > 0.1) first = x;
    if (t < 0.9) last = x;
  }
  return last - first + 1;
}

}  // namespace ui
