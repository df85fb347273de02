#pragma once
// A blur made on a coarse grid, enlarged back to the device's pixels (each
// large pixel mixes the two small pixels nearest its centre along each
// axis): into a picture of its own, or straight over a target's pixels in a
// shape, so that a blur put down on the screen goes through memory once.
// Backdrops' machinery (ui/backdrop.cpp), not for the program's code. Main
// thread, like the renderer.
//
//   enlarge(small, large, {factor, offsetX, small.pixelWidth()}, ...);
//   putEnlarged(small, across, down, box, cut, 255, screenPixels, clip);
//   putEnlarged(small, across, down, box, cut, 255, ownPixels, clip, Putting::inPlace);

#include <cstdint>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"

namespace ui {

// The small picture's pixels are `factor` device pixels wide and tall, and
// the device pixel `offset` lies at its left (or top) edge: along one axis,
// the small pixel before each large pixel's centre and the weight (of 256)
// of the one after. Past the small picture's ends its edge pixels repeat.
struct GridAxis {
  int factor = 1, offset = 0, small = 1;
  // Large pixels `phase`, `phase` + factor, ... lie at the same place
  // within a small pixel: the first one's small pixel and weight.
  std::pair<int, std::uint32_t> phase(int j) const {
    // The centre of large pixel j is (2 (j + offset) + 1 − factor) / (2 factor)
    // in small pixels, counted from the centre of the first.
    const int n = 2 * (j + offset) + 1 - factor, d = 2 * factor;
    const int before = n >= 0 ? n / d : -((-n + d - 1) / d);
    const int rest = n - before * d;
    return {before, static_cast<std::uint32_t>((rest * 256 + factor) / d)};
  }
  // The small pixel and weight of large pixel x, the ends repeating.
  std::pair<int, std::uint32_t> at(int x) const {
    auto [before, weight] = phase(x % factor);
    before += x / factor;
    if (before < 0) return {0, 0};
    if (before >= small - 1) return {small - 1, 0};
    return {before, weight};
  }
};

// Bilinear enlargement of `small` into all of `large` by a whole factor.
void enlarge(const Bitmap& small, Bitmap& large, const GridAxis& across, const GridAxis& down);

// How much of each pixel of a box a shape covers (of 255), read from a
// picture of the box that is opaque white where the shape covers it all.
// Each row's pixels from `from` to `to` are covered whole (the straight
// middle of a rounded rectangle); the coverage is read only outside them.
struct ShapeCut {
  int width = 0, height = 0;
  std::vector<int> from, to;
  std::vector<std::uint8_t> coverage;  // a row of `width` after another
  static ShapeCut of(const Bitmap& covered);
};

// Premultiplied 32-bit pixels to draw on, the first at device pixel
// (area.minX(), area.minY()).
struct TargetPixels {
  unsigned char* data = nullptr;
  int stride = 0;
  base::Rect area;
};

// How an enlarged blur meets the target's pixels: over them (what shows
// through a window, put down under it), or in their place within the shape
// (a blur of what a view's own picture holds beneath it): a pixel the shape
// covers in part takes the blur as far as it is covered and keeps what it
// was for the rest, so a blur of the one colour that lies there changes
// nothing, at its rims either.
enum class Putting { over, inPlace };

// Puts `small` enlarged (along `across` and `down`, counted from the box's
// first pixel) over the target's pixels of `box` (device pixels), taken by
// `cut` and by `alpha` (of 255), where they lie in `clip` (whole device
// pixels): over them as a cairo paint of the cut picture with that alpha
// would, alike to the pixel, or in their place. Put in place, a `tint` (a
// premultiplied pixel; none when 0) goes over the blur as a fill of the
// shape in that colour would.
void putEnlarged(const Bitmap& small, const GridAxis& across, const GridAxis& down,
                 const base::Rect& box, const ShapeCut& cut, std::uint8_t alpha,
                 const TargetPixels& target, const std::vector<base::Rect>& clip,
                 Putting putting = Putting::over, std::uint32_t tint = 0);

}  // namespace ui
