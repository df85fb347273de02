/*
 * Converts between cairo surfaces and the platform's images, leaving one direction to the ui
 * bitmap code and copying the other row by row.
 */
#include "sim/cairo_image.h"

#include "ui/bitmap.h"

#include <cstring>

namespace sim {

platform::ImageRef imageOf(cairo_surface_t* surface) {
  return ui::imageOfSurface(surface);
}

cairo_surface_t* surfaceOf(const platform::Image& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo may pad its rows while the image's are packed, so one single copy could skew the
  // picture.
  const int stride = cairo_image_surface_get_stride(surface);
  const auto width = static_cast<std::size_t>(image.width);
  // Without surface data or enough pixels the copy is skipped.
  if (data && image.pixels.size() >= width * static_cast<std::size_t>(image.height))
    for (int y = 0; y < image.height; ++y)
      std::memcpy(data + static_cast<std::size_t>(y) * stride,
                  image.pixels.data() + static_cast<std::size_t>(y) * width, width * 4);
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace sim
