/*
 * Walks the device pixels of the area and maps each centre back into the picture by undoing the
 * origin and the scale. The vertical position is found once a row, the horizontal one for each
 * pixel. Nearest sampling copies one source pixel as it stands; smooth sampling splits four into
 * channels, blends these as reals and packs them again.
 */
#include "ui/sampled_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ui {

namespace {

// Premultiplied channels of a pixel, each 0 to 255, as reals.
struct Channels {
  double c[4] = {0, 0, 0, 0};
};

Channels channelsOf(std::uint32_t p) {
  Channels out;
  // Channel i is byte i of the word, the order in which the blend packs them again, so no step
  // needs to know which one is alpha.
  for (int i = 0; i < 4; ++i) out.c[i] = static_cast<double>((p >> (8 * i)) & 0xff);
  return out;
}

}  // namespace

Bitmap samplePicture(const Bitmap& picture, const PictureMapping& at, const base::Rect& area,
                     bool smooth) {
  // The negated tests also turn away NaN, and sizes under 65536 keep the casts to int in range.
  if (!picture || area.isEmpty() || !(std::isfinite(area.width()) && area.width() < 1 << 16) ||
      !(std::isfinite(area.height()) && area.height() < 1 << 16) || !(at.scaleX != 0) ||
      !(at.scaleY != 0) || !std::isfinite(at.scaleX) || !std::isfinite(at.scaleY))
    return {};
  const int w = static_cast<int>(area.width()), h = static_cast<int>(area.height());
  const int pw = picture.pixelWidth(), ph = picture.pixelHeight();
  Bitmap out = Bitmap::create(w, h);
  cairo_surface_t* from = picture.surface();
  cairo_surface_t* to = out.surface();
  cairo_surface_flush(from);
  cairo_surface_flush(to);
  const unsigned char* source = cairo_image_surface_get_data(from);
  unsigned char* target = cairo_image_surface_get_data(to);
  const int sourceStride = cairo_image_surface_get_stride(from);
  const int targetStride = cairo_image_surface_get_stride(to);
  const auto pixelAt = [&](long long x, long long y) -> std::uint32_t {
    // Zero is a clear premultiplied pixel, so a smooth sample at the border fades out.
    if (x < 0 || y < 0 || x >= pw || y >= ph) return 0;
    return reinterpret_cast<const std::uint32_t*>(source +
                                                  static_cast<std::ptrdiff_t>(y) * sourceStride)[x];
  };
  // Where a device pixel's centre falls in the picture's pixels, held to
  // just past its edges (all beyond them samples clear alike).
  const auto sourceAt = [](double device, double origin, double scale, int size) {
    const double v = (device + 0.5 - origin) / scale;
    // NaN would pass through clamp, and casting it to an integer is undefined; -2 reads clear in
    // both modes.
    return std::isnan(v) ? -2.0 : std::clamp(v, -2.0, size + 2.0);
  };
  for (int row = 0; row < h; ++row) {
    const double v = sourceAt(area.minY() + row, at.originY, at.scaleY, ph);
    auto* line =
        reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(row) * targetStride);
    for (int column = 0; column < w; ++column) {
      const double u = sourceAt(area.minX() + column, at.originX, at.scaleX, pw);
      if (!smooth) {
        line[column] =
            pixelAt(static_cast<long long>(std::floor(u)), static_cast<long long>(std::floor(v)));
        continue;
      }
      // Between the centres of the two nearest pixels each way.
      const double x = u - 0.5, y = v - 0.5;
      const auto x0 = static_cast<long long>(std::floor(x));
      const auto y0 = static_cast<long long>(std::floor(y));
      const double fx = x - static_cast<double>(x0), fy = y - static_cast<double>(y0);
      const Channels a = channelsOf(pixelAt(x0, y0)), b = channelsOf(pixelAt(x0 + 1, y0));
      const Channels c = channelsOf(pixelAt(x0, y0 + 1)), d = channelsOf(pixelAt(x0 + 1, y0 + 1));
      std::uint32_t p = 0;
      for (int i = 0; i < 4; ++i) {
        const double top = a.c[i] + (b.c[i] - a.c[i]) * fx;
        const double bottom = c.c[i] + (d.c[i] - c.c[i]) * fx;
        const double value = top + (bottom - top) * fy;
        p |= static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 255.0))) << (8 * i);
      }
      line[column] = p;
    }
  }
  // Cairo must be told of pixels written directly to the surface's memory.
  cairo_surface_mark_dirty(to);
  return out;
}

}  // namespace ui
