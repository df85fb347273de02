#pragma once
// How far a sharp edge of a test picture spreads once blurred.

#include "ui/bitmap.h"

namespace ui {

// How many pixels of row `y` an edge between x = 40 and x = 180 takes to
// climb from 10% to 90% of the way from its left colour to its right one.
inline int rampWidth(const Bitmap& picture, int y) {
  const double low = picture.pixel(40, y).r, high = picture.pixel(180, y).r;
  int first = -1, last = -1;
  for (int x = 40; x <= 180; ++x) {
    const double t = (picture.pixel(x, y).r - low) / (high - low);
    if (first < 0 && t > 0.1) first = x;
    if (t < 0.9) last = x;
  }
  return last - first + 1;
}

}  // namespace ui
