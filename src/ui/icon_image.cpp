#include "ui/icon_image.h"

#include <cairo.h>

#include <algorithm>
#include <map>

#include "base/scheduler.h"
#include "ui/shape.h"

namespace ui {

namespace {

constexpr double kSide = 64;  // points, drawn at scale 2
constexpr double kScale = 2;

struct IconImages {
  std::map<std::uint32_t, Bitmap> colours;
  std::map<platform::ImageRef, Bitmap> artwork;  // keeps the pictures it was made from
};

IconImages& cache() {
  return base::Scheduler::current().processShared<IconImages>();
}

bool hasPixels(const platform::ImageRef& image) {
  return image && image->width > 0 && image->height > 0 &&
         image->pixels.size() >= static_cast<std::size_t>(image->width) * image->height;
}

Bitmap colouredSquare(std::uint32_t argb) {
  const double r = ((argb >> 16) & 0xFF) / 255.0;
  const double g = ((argb >> 8) & 0xFF) / 255.0;
  const double b = (argb & 0xFF) / 255.0;
  Bitmap bitmap =
      Bitmap::create(static_cast<int>(kSide * kScale), static_cast<int>(kSide * kScale), kScale);
  cairo_t* cr = cairo_create(bitmap.surface());
  cairo_scale(cr, kScale, kScale);
  // The squircle of an app icon inside its standard margin, lit from the top.
  const base::Rect body{4, 4, kSide - 8, kSide - 8};
  addRoundedRect(cr, body, 0.225 * body.width(), CornerCurve::continuous);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, body.minY(), 0, body.maxY());
  cairo_pattern_add_color_stop_rgb(fill, 0, std::min(1.0, r * 1.12 + 0.06),
                                   std::min(1.0, g * 1.12 + 0.06), std::min(1.0, b * 1.12 + 0.06));
  cairo_pattern_add_color_stop_rgb(fill, 1, r * 0.82, g * 0.82, b * 0.82);
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
  cairo_set_line_width(cr, 0.75);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap.surface());
  cairo_surface_mark_dirty(bitmap.surface());
  return bitmap;
}

}  // namespace

Bitmap iconImage(const platform::Icon& icon) {
  if (hasPixels(icon.image)) {
    auto& artwork = cache().artwork;
    if (auto it = artwork.find(icon.image); it != artwork.end()) return it->second;
    // The artwork is a square picture of the icon's whole 64-point extent.
    Bitmap bitmap = Bitmap::fromImage(icon.image, icon.image->width / kSide);
    artwork.emplace(icon.image, bitmap);
    return bitmap;
  }
  auto& colours = cache().colours;
  if (auto it = colours.find(icon.argb); it != colours.end()) return it->second;
  Bitmap bitmap = colouredSquare(icon.argb);
  colours.emplace(icon.argb, bitmap);
  return bitmap;
}

}  // namespace ui
