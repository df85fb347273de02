#pragma once
// Pictures as the clipboard history handles them: the image data another app
// put on the pasteboard decoded into a bitmap, a bitmap encoded as PNG bytes,
// and the small copy a card shows.

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/bitmap.h"

namespace strandle {

// A bitmap of image data; none when the bytes are no picture this Mac reads
// (PNG or TIFF).
std::optional<ui::Bitmap> decodePicture(const std::vector<std::uint8_t>& bytes);
// The PNG bytes of a bitmap; none when it cannot be encoded.
std::optional<std::vector<std::uint8_t>> encodePNG(const ui::Bitmap& bitmap);
// The picture scaled down so that neither side exceeds `maxPixelSize`
// (never scaled up), at one pixel per point.
ui::Bitmap thumbnailOf(const ui::Bitmap& picture, int maxPixelSize);

}  // namespace strandle
