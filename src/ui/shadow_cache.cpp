/*
 * Keeps blurred shadow pictures under a key made of the caller's drawing key and the values that
 * shape their pixels. drawShadow looks the key up, renders and blurs a picture when there is none,
 * then paints it at the current position and marks it with the draw count. endDraw advances that
 * count, so it has to run after each draw for unused pictures to go.
 */
#include "ui/shadow_cache.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace ui {

namespace {

constexpr int kLargestSide = 2048;  // pixels; larger drawings are not kept

// Takes all four corners, since under a rotation any of them can be the outermost.
base::Rect deviceBox(cairo_t* cr, const base::Rect& r) {
  double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
  double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void appendDouble(std::string& key, double v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  key.append(bytes, sizeof v);
}

}  // namespace

bool ShadowCache::drawShadow(cairo_t* cr, const std::string& drawingKey, const base::Rect& bounds,
                             const DropShadow& sh, const std::function<void(cairo_t*)>& draw) {
  // The drawing lands on whole device pixels plus a fraction; the fraction,
  // the device scale and the shadow belong to the look.
  double ox = bounds.minX(), oy = bounds.minY();
  cairo_user_to_device(cr, &ox, &oy);
  const double fx = std::floor(ox), fy = std::floor(oy);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // The position enters only by its fraction and the shadow's offset not at all; both are applied
  // when painting, so a drawing moved by whole pixels finds its picture again.
  std::string key = drawingKey;
  for (double v : {m.xx, m.yx, m.xy, m.yy, ox - fx, oy - fy, sh.color.r, sh.color.g, sh.color.b,
                   sh.color.a, sh.radius, bounds.width(), bounds.height()})
    appendDouble(key, v);

  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    // The area the blur spreads over, as the uncached composite takes it.
    const double sigma = sh.radius / 2;
    const double grow = 3 * sigma + 2;
    const base::Rect box = deviceBox(cr, bounds.insetBy(-grow, -grow)).integral();
    if (box.isNull() || box.isEmpty() || box.width() > kLargestSide || box.height() > kLargestSide)
      return false;
    const int w = static_cast<int>(box.width()), h = static_cast<int>(box.height());
    Bitmap content = Bitmap::create(w, h);
    cairo_t* g = cairo_create(content.surface());
    cairo_matrix_t gm = m;
    // Moves the box's top left to pixel (0, 0) of the bitmap.
    gm.x0 -= box.minX();
    gm.y0 -= box.minY();
    cairo_set_matrix(g, &gm);
    draw(g);
    cairo_destroy(g);
    cairo_surface_flush(content.surface());

    Bitmap shadow = Bitmap::create(w, h);
    cairo_t* sc = cairo_create(shadow.surface());
    cairo_set_source_rgba(sc, sh.color.r, sh.color.g, sh.color.b, sh.color.a);
    // Only the content's alpha counts: the shadow's colour is laid down through it.
    cairo_mask_surface(sc, content.surface(), 0, 0);
    cairo_destroy(sc);
    // The blur works in device pixels: radius 8 at scale 2 gives 16, halved to 8.
    double dx = sh.radius, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    blurImageSurface(shadow.surface(), std::hypot(dx, dy) / 2);
    // With the origin at 12.25 and the box at 4, x is 4 - 12 = -8; drawn later at 30.25, the
    // picture goes to 30 - 8 = 22.
    it = pictures_
             .emplace(std::move(key), Picture{std::move(shadow), static_cast<int>(box.minX() - fx),
                                              static_cast<int>(box.minY() - fy), 0})
             .first;
  }
  it->second.lastDraw = draws_;
  double sx = sh.offset.width, sy = sh.offset.height;
  cairo_user_to_device_distance(cr, &sx, &sy);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, it->second.shadow.surface(), fx + it->second.x + sx,
                           fy + it->second.y + sy);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

void ShadowCache::endDraw() {
  ++draws_;
  // Sweeps on every 16th draw: a picture last used at count 10 goes at 256, the first multiple of
  // 16 above 250.
  if (draws_ % 16) return;
  std::erase_if(pictures_,
                [this](const auto& entry) { return entry.second.lastDraw + kKeepDraws < draws_; });
}

}  // namespace ui
