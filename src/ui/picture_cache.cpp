#include "ui/picture_cache.h"

#include "ui/canvas.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace ui {

namespace {

void appendDouble(std::string& key, double v) {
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

}  // namespace

const PictureCache::Picture* PictureCache::find(
    cairo_t* cr, std::string key, const base::Rect& bounds, double grow,
    const std::function<Bitmap(const base::Rect& box)>& make, const Bitmap& source) {
  const base::Point o = deviceOrigin(cr, bounds);
  const double fx = std::floor(o.x), fy = std::floor(o.y);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  for (double v : {m.xx, m.yx, m.xy, m.yy, o.x - fx, o.y - fy, bounds.width(), bounds.height()})
    appendDouble(key, v);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    const base::Rect box = deviceBox(cr, bounds.insetBy(-grow, -grow)).integral();
    if (box.isNull() || box.isEmpty() || box.width() > kLargestSide || box.height() > kLargestSide)
      return nullptr;
    it = pictures_
             .emplace(std::move(key), Picture{make(box), source, static_cast<int>(box.minX() - fx),
                                              static_cast<int>(box.minY() - fy), 0})
             .first;
  }
  it->second.lastDraw = draws_;
  return &it->second;
}

void PictureCache::put(cairo_t* cr, const Picture& picture, const base::Rect& bounds,
                       base::Size offset) {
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
  std::string key = drawingKey;
  for (double v : {sh.color.r, sh.color.g, sh.color.b, sh.color.a, sh.radius}) appendDouble(key, v);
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
