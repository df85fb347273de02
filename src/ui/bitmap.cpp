#include "ui/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ui {

namespace {
std::shared_ptr<cairo_surface_t> own(cairo_surface_t* s) {
  return std::shared_ptr<cairo_surface_t>(s, [](cairo_surface_t* p) { cairo_surface_destroy(p); });
}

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

// A decoded surface normalised to ARGB32, so that pixel access is uniform;
// takes the surface over.
std::optional<Bitmap> normalised(cairo_surface_t* s, double scale) {
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  Bitmap b =
      Bitmap::create(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), scale);
  cairo_t* cr = cairo_create(b.surface());
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  cairo_surface_flush(b.surface());
  return b;
}
}  // namespace

Bitmap Bitmap::create(int w, int h, double scale) {
  Bitmap b;
  b.surface_ = own(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 0), std::max(h, 0)));
  b.scale_ = scale;
  return b;
}

Bitmap Bitmap::fromImage(const platform::Image& image, double scale) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
    return {};
  Bitmap b = create(image.width, image.height, scale);
  cairo_surface_t* surface = b.surface();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                static_cast<std::size_t>(image.width) * 4);
  cairo_surface_mark_dirty(surface);
  return b;
}

Bitmap Bitmap::solid(base::Size points, Color c, double scale) {
  Bitmap b = create(static_cast<int>(std::ceil(points.width * scale)),
                    static_cast<int>(std::ceil(points.height * scale)), scale);
  cairo_t* cr = cairo_create(b.surface());
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

Bitmap Bitmap::adopt(cairo_surface_t* surface, double scale) {
  Bitmap b;
  b.surface_ = own(cairo_surface_reference(surface));
  b.scale_ = scale;
  return b;
}

std::optional<Bitmap> Bitmap::readPNG(const std::string& path, double scale) {
  return normalised(cairo_image_surface_create_from_png(path.c_str()), scale);
}

std::optional<Bitmap> Bitmap::decodePNG(const std::vector<std::uint8_t>& bytes, double scale) {
  if (bytes.size() < kPNGSignature.size() ||
      !std::equal(kPNGSignature.begin(), kPNGSignature.end(), bytes.begin()))
    return std::nullopt;
  ByteReader reader{&bytes};
  return normalised(cairo_image_surface_create_from_png_stream(readBytes, &reader), scale);
}

std::optional<std::vector<std::uint8_t>> Bitmap::encodePNG() const {
  if (!surface_) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (cairo_surface_write_to_png_stream(surface_.get(), appendBytes, &out) != CAIRO_STATUS_SUCCESS)
    return std::nullopt;
  return out;
}

bool Bitmap::writePNG(const std::string& path) const {
  if (!surface_) return false;
  return cairo_surface_write_to_png(surface_.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

int Bitmap::pixelWidth() const {
  return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}
int Bitmap::pixelHeight() const {
  return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}
base::Size Bitmap::size() const {
  return {pixelWidth() / scale_, pixelHeight() / scale_};
}

std::uint32_t Bitmap::rawPixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
}

Color Bitmap::pixel(int x, int y) const {
  const std::uint32_t p = rawPixel(x, y);
  const double a = ((p >> 24) & 0xff) / 255.0;
  if (a == 0) return Color::clear();
  return {((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a, (p & 0xff) / 255.0 / a, a};
}

}  // namespace ui
