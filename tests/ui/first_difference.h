#pragma once
// Where two test pictures first differ, pixel for pixel.

#include <optional>
#include <utility>

#include "ui/bitmap.h"

namespace ui {

// The first pixel (x, y) where `a` and `b` differ, in row order; (-1, -1)
// when their sizes differ; absent when they are the same.
inline std::optional<std::pair<int, int>> firstDifference(const Bitmap& a, const Bitmap& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return {{-1, -1}};
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      if (a.rawPixel(x, y) != b.rawPixel(x, y)) return {{x, y}};
  return std::nullopt;
}

}  // namespace ui
