/*
 * Decodes pasteboard bytes into bitmaps, trying PNG first and TIFF only when that fails, encodes
 * bitmaps as PNG, and draws reduced copies through cairo.
 */
#include "clipboard/picture.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/tiff.h"

namespace strandle {

std::optional<ui::Bitmap> decodePicture(const std::vector<std::uint8_t>& bytes) {
  if (auto png = ui::Bitmap::decodePNG(bytes)) return png;
  const auto tiff = platform::decodeTIFF(bytes);
  if (!tiff) return std::nullopt;
  ui::Bitmap out = ui::Bitmap::fromImage(*tiff);
  if (!out) return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint8_t>> encodePNG(const ui::Bitmap& bitmap) {
  return bitmap.encodePNG();
}

ui::Bitmap thumbnailOf(const ui::Bitmap& picture, int maxPixelSize) {
  const int width = picture.pixelWidth(), height = picture.pixelHeight();
  if (width <= 0 || height <= 0) return picture;
  // Capped at 1: with a limit of 200, 1000 × 500 gives 0.2 and a 200 × 100 copy.
  const double scale = std::min(1.0, static_cast<double>(maxPixelSize) / std::max(width, height));
  // A thin side may round to nothing: 2000 × 3 at that limit gives 0.3, so one pixel is kept.
  const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
  ui::Bitmap out = ui::Bitmap::create(w, h);
  cairo_t* cr = cairo_create(out.surface());
  // Taken from the rounded sizes, so the picture fills the copy to its edges.
  cairo_scale(cr, static_cast<double>(w) / width, static_cast<double>(h) / height);
  cairo_set_source_surface(cr, picture.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

}  // namespace strandle
