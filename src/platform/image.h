#pragma once
// A bitmap as the window server hands it out (a CGImage): width and height in
// pixels and premultiplied 32-bit ARGB pixels, row by row. Window pictures and
// screen captures come as these; the ui layer draws them.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height, 0xAARRGGBB
  int bytesPerRow() const { return width * 4; }

  static std::shared_ptr<const Image> filled(int width, int height, std::uint32_t argb) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb);
    return image;
  }
};

using ImageRef = std::shared_ptr<const Image>;

}  // namespace platform
