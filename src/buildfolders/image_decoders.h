#pragma once
// The picture formats a project's icons come in, decoded from a file's
// bytes: PNG, JPEG, HEIC, JPEG 2000, and ".icns" containers of any of their
// member kinds (PNG or JPEG 2000 members, the ARGB members 'ic04'/'ic05',
// and the old RGB members 'is32'/'il32'/'ih32'/'it32', raw or run-length
// coded, with their 8-bit masks 's8mk'/'l8mk'/'h8mk'/'t8mk'). The format is
// told by the bytes, not by a file name. Anything malformed (cut short, a
// length past the end, a picture wider or taller than kMostPixels) gives no
// picture. Free functions, any thread.

#include <cstddef>
#include <optional>
#include <span>

#include "ui/bitmap.h"

namespace strandle::files {

// No icon needs more; a bigger claim is a broken or hostile file.
inline constexpr int kMostPixels = 4096;

// Pictures come at scale 1: a point a pixel.
std::optional<ui::Bitmap> decodeImage(std::span<const unsigned char> bytes);

std::optional<ui::Bitmap> decodePNG(std::span<const unsigned char> bytes);
std::optional<ui::Bitmap> decodeJPEG(std::span<const unsigned char> bytes);
std::optional<ui::Bitmap> decodeHEIC(std::span<const unsigned char> bytes);
std::optional<ui::Bitmap> decodeJPEG2000(std::span<const unsigned char> bytes);
// The largest member that decodes.
std::optional<ui::Bitmap> decodeICNS(std::span<const unsigned char> bytes);

}  // namespace strandle::files
