#include "clipboard/picture.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace strandle {

namespace {

constexpr std::array<std::uint8_t, 8> kPNGSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct ByteReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  if (reader->offset + length > reader->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<ui::Bitmap> decodePicture(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kPNGSignature.size() ||
      !std::equal(kPNGSignature.begin(), kPNGSignature.end(), bytes.begin()))
    return std::nullopt;
  ByteReader reader{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  // Normalised to ARGB32, as every bitmap of the program is.
  ui::Bitmap b =
      ui::Bitmap::create(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  cairo_t* cr = cairo_create(b.surface());
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  cairo_surface_flush(b.surface());
  return b;
}

std::optional<std::vector<std::uint8_t>> encodePNG(const ui::Bitmap& bitmap) {
  if (!bitmap) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (cairo_surface_write_to_png_stream(bitmap.surface(), appendBytes, &out) !=
      CAIRO_STATUS_SUCCESS)
    return std::nullopt;
  return out;
}

ui::Bitmap thumbnailOf(const ui::Bitmap& picture, int maxPixelSize) {
  const int width = picture.pixelWidth(), height = picture.pixelHeight();
  if (width <= 0 || height <= 0) return picture;
  const double scale = std::min(1.0, static_cast<double>(maxPixelSize) / std::max(width, height));
  const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
  ui::Bitmap out = ui::Bitmap::create(w, h);
  cairo_t* cr = cairo_create(out.surface());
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
