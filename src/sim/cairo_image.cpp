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

}  // namespace sim
