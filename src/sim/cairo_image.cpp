#include "sim/cairo_image.h"

#include <cstring>
#include <memory>

namespace sim {

platform::ImageRef imageOf(cairo_surface_t* surface, int pixels) {
  cairo_surface_flush(surface);
  auto image = std::make_shared<platform::Image>();
  image->width = image->height = pixels;
  image->pixels.resize(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < pixels; ++y)
    std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * pixels,
                data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(pixels) * 4);
  return image;
}

platform::ImageRef imageOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  auto image = std::make_shared<platform::Image>();
  image->width = cairo_image_surface_get_width(surface);
  image->height = cairo_image_surface_get_height(surface);
  const auto width = static_cast<std::size_t>(image->width);
  image->pixels.resize(width * static_cast<std::size_t>(image->height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image->height; ++y)
    std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * width,
                data + static_cast<std::size_t>(y) * stride, width * 4);
  return image;
}

cairo_surface_t* surfaceOf(const platform::Image& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto width = static_cast<std::size_t>(image.width);
  if (data && image.pixels.size() >= width * static_cast<std::size_t>(image.height))
    for (int y = 0; y < image.height; ++y)
      std::memcpy(data + static_cast<std::size_t>(y) * stride,
                  image.pixels.data() + static_cast<std::size_t>(y) * width, width * 4);
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace sim
