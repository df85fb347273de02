#pragma once
// TIFF, the picture type the Mac's pasteboard offers for every image (as
// ImageIO reads and writes it): bytes in memory to a bitmap and back,
// through libtiff. Pure functions; callable from any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/image.h"

namespace platform {

// The first image of TIFF bytes, premultiplied; none when the bytes are no
// TIFF that decodes, or the picture is empty or absurdly large.
std::optional<Image> decodeTIFF(const std::vector<std::uint8_t>& bytes);
// The bitmap as an RGBA TIFF (LZW); none when it is empty.
std::optional<std::vector<std::uint8_t>> encodeTIFF(const Image& image);

}  // namespace platform
