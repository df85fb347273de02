#include "ui/picture_cache.h"

#include "ui/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

void appendBits(std::string& key, double v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  key.append(bytes, sizeof v);
}

// The drawing's origin in device space, at whole pixels.
base::Point deviceOrigin(cairo_t* cr, const base::Rect& bounds) {
  double ox = bounds.minX(), oy = bounds.minY();
  cairo_user_to_device(cr, &ox, &oy);
  return {ox, oy};
}

// Draws `draw` into a new picture covering `box` (device pixels), under the
// matrix of `cr`.
Bitmap drawInto(cairo_t* cr, const base::Rect& box, const std::function<void(cairo_t*)>& draw) {
  Bitmap pixels = Bitmap::create(static_cast<int>(box.width()), static_cast<int>(box.height()));
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  m.x0 -= box.minX();
  m.y0 -= box.minY();
  cairo_t* g = cairo_create(pixels.surface());
  cairo_set_matrix(g, &m);
  draw(g);
  cairo_destroy(g);
  cairo_surface_flush(pixels.surface());
  return pixels;
}

// The part of a picture that is not clear: where it starts, and its pixels
// (a kept view's picture has room around it for what moves or grows inside;
// putting that down again at every draw is work for nothing). Empty when
// nothing was drawn.
// The first pixel with ink in [from, to) of a row, or `to`; eight at a
// time over clear runs.
int firstInk(const std::uint32_t* p, int from, int to) {
  int c = from;
  for (; c + 8 <= to; c += 8)
    if (p[c] | p[c + 1] | p[c + 2] | p[c + 3] | p[c + 4] | p[c + 5] | p[c + 6] | p[c + 7]) break;
  while (c < to && !p[c]) ++c;
  return c;
}

// One past the last pixel with ink in [from, to) of a row, or `from`.
int lastInk(const std::uint32_t* p, int from, int to) {
  int c = to;
  for (; c - 8 >= from; c -= 8)
    if (p[c - 1] | p[c - 2] | p[c - 3] | p[c - 4] | p[c - 5] | p[c - 6] | p[c - 7] | p[c - 8])
      break;
  while (c > from && !p[c - 1]) --c;
  return c;
}

Bitmap inked(const Bitmap& picture, int& x, int& y) {
  const int w = picture.pixelWidth(), h = picture.pixelHeight();
  cairo_surface_t* surface = picture.surface();
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto row = [&](int r) {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(r) * stride);
  };
  auto clear = [&](int r) { return firstInk(row(r), 0, w) == w; };
  int top = 0, bottom = h;
  while (top < h && clear(top)) ++top;
  if (top == h) return {};
  while (clear(bottom - 1)) --bottom;
  int left = w, right = 0;
  for (int r = top; r < bottom; ++r) {
    const std::uint32_t* p = row(r);
    left = firstInk(p, 0, left);
    right = std::max(right, lastInk(p, std::max(right, left), w));
  }
  right = std::max(right, left + 1);
  x = left, y = top;
  // Not worth a copy when little is clear.
  if (static_cast<double>(right - left) * (bottom - top) > 0.8 * w * h) {
    x = y = 0;
    return picture;
  }
  // Every row is copied whole: the pixels need no clearing first.
  const int toStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, right - left);
  const std::size_t bytes = static_cast<std::size_t>(toStride) * (bottom - top);
  auto* to = static_cast<unsigned char*>(std::malloc(bytes));
  if (!to) {
    x = y = 0;
    return picture;
  }
  for (int r = top; r < bottom; ++r)
    std::memcpy(to + static_cast<std::ptrdiff_t>(r - top) * toStride, row(r) + left,
                static_cast<std::size_t>(right - left) * 4);
  cairo_surface_t* target = cairo_image_surface_create_for_data(
      to, CAIRO_FORMAT_ARGB32, right - left, bottom - top, toStride);
  static const cairo_user_data_key_t kPixelsKey{};
  if (cairo_surface_set_user_data(target, &kPixelsKey, to, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(target);
    std::free(to);
    x = y = 0;
    return picture;
  }
  Bitmap out = Bitmap::adopt(target, picture.scale());
  cairo_surface_destroy(target);
  return out;
}

}  // namespace

const PictureCache::Picture* PictureCache::find(
    cairo_t* cr, const std::string& drawingKey, const base::Rect& bounds, double grow,
    const std::function<Bitmap(const base::Rect& box)>& make, const Bitmap& source) {
  const base::Point o = deviceOrigin(cr, bounds);
  const double fx = std::floor(o.x), fy = std::floor(o.y);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  std::string& key = key_;
  key.assign(drawingKey);
  for (double v : {m.xx, m.yx, m.xy, m.yy, o.x - fx, o.y - fy, bounds.width(), bounds.height()})
    appendBits(key, v);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    const base::Rect box = deviceBox(cr, bounds.insetBy(-grow, -grow)).integral();
    if (box.isNull() || box.isEmpty() || box.width() > kLargestSide || box.height() > kLargestSide)
      return nullptr;
    // Drawing it may look up other pictures.
    std::string made = std::move(key);
    int x = 0, y = 0;
    Bitmap pixels = inked(make(box), x, y);
    it = pictures_
             .emplace(std::move(made),
                      Picture{std::move(pixels), source, static_cast<int>(box.minX() - fx) + x,
                              static_cast<int>(box.minY() - fy) + y, 0})
             .first;
  }
  it->second.lastDraw = draws_;
  return &it->second;
}

void PictureCache::put(cairo_t* cr, const Picture& picture, const base::Rect& bounds,
                       base::Size offset) {
  if (!picture.pixels) return;
  const base::Point o = deviceOrigin(cr, bounds);
  double sx = offset.width, sy = offset.height;
  cairo_user_to_device_distance(cr, &sx, &sy);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, picture.pixels.surface(), std::floor(o.x) + picture.x + sx,
                           std::floor(o.y) + picture.y + sy);
  cairo_paint(cr);
  cairo_restore(cr);
}

bool PictureCache::drawKept(cairo_t* cr, const std::string& key, const base::Rect& bounds,
                            const std::function<void(cairo_t*)>& draw, const Bitmap& source) {
  const Picture* picture = find(
      cr, key, bounds, 1, [&](const base::Rect& box) { return drawInto(cr, box, draw); }, source);
  if (!picture) return false;
  put(cr, *picture, bounds, {});
  return true;
}

bool PictureCache::drawShadow(cairo_t* cr, const std::string& drawingKey, const base::Rect& bounds,
                              const DropShadow& sh, const std::function<void(cairo_t*)>& draw) {
  std::string& key = shadowKey_;
  key.assign(drawingKey);
  for (double v : {sh.color.r, sh.color.g, sh.color.b, sh.color.a, sh.radius}) appendBits(key, v);
  // The area the blur spreads over, as the uncached composite takes it.
  const double grow = 3 * sh.radius / 2 + 2;
  const Picture* picture =
      find(cr, key, bounds, grow,
           [&](const base::Rect& box) {
             const Bitmap content = drawInto(cr, box, draw);
             Bitmap shadow =
                 Bitmap::create(static_cast<int>(box.width()), static_cast<int>(box.height()));
             cairo_t* sc = cairo_create(shadow.surface());
             cairo_set_source_rgba(sc, sh.color.r, sh.color.g, sh.color.b, sh.color.a);
             cairo_mask_surface(sc, content.surface(), 0, 0);
             cairo_destroy(sc);
             double dx = sh.radius, dy = 0;
             cairo_user_to_device_distance(cr, &dx, &dy);
             blurImageSurface(shadow.surface(), std::hypot(dx, dy) / 2);
             return shadow;
           },
           {});
  if (!picture) return false;
  put(cr, *picture, bounds, sh.offset);
  return true;
}

void PictureCache::endDraw() {
  ++draws_;
  if (draws_ % 16) return;
  std::erase_if(pictures_,
                [this](const auto& entry) { return entry.second.lastDraw + kKeepDraws < draws_; });
}

}  // namespace ui
