/*
 * Runs a drawing callback through an offscreen cairo group, so that opacity, blur and shadow act
 * on the finished result as a whole. drawComposited takes the cheapest route its effects allow.
 * For blur or shadow it sizes the group in device pixels with deviceBox and deviceClipBox, then
 * hands the group's pixels, and a tinted silhouette of them for the shadow, to blurImageSurface.
 * That blur runs boxPass over the pixels in place, alternating rows and columns.
 */
#include "ui/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/outline.h"

namespace ui {

namespace {

// Slides a running sum along each line, so the cost does not depend on the radius. The line is
// copied first because the pixels are overwritten while their old values are still to be
// subtracted. Places past the ends count as transparent: with radius 1, a channel reading 0 0 90 0
// 0 becomes 0 30 30 30 0.
void boxPass(std::uint32_t* px, int w, int h, int stride, int radius, bool horizontal) {
  if (radius <= 0) return;
  const int len = horizontal ? w : h, lines = horizontal ? h : w;
  std::vector<std::uint32_t> line(len);
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> std::uint32_t& {
      return horizontal ? px[l * stride + i] : px[i * stride + l];
    };
    for (int i = 0; i < len; ++i) line[i] = at(i);
    std::uint32_t sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
      if (i < 0 || i >= len) return;
      const std::uint32_t v = line[i];
      for (int c = 0; c < 4; ++c) sum[c] += sign * ((v >> (8 * c)) & 0xff);
    };
    for (int i = -radius; i <= radius; ++i) add(i, 1);
    for (int i = 0; i < len; ++i) {
      std::uint32_t out = 0;
      // Adding half the window rounds to nearest; a sum of at most 255 * window still gives a
      // value that fits its byte.
      for (int c = 0; c < 4; ++c) out |= ((sum[c] + window / 2) / window & 0xff) << (8 * c);
      at(i) = out;
      add(i - radius, -1);
      add(i + radius + 1, 1);
    }
  }
}

// Measured along the user x axis; hypot keeps the length right under rotation.
double deviceLength(cairo_t* cr, double d) {
  double dx = d, dy = 0;
  cairo_user_to_device_distance(cr, &dx, &dy);
  return std::hypot(dx, dy);
}

}  // namespace

namespace {

// The radius of each of the three box passes (their size as SVG's blur takes it).
int boxRadius(double sigma) {
  if (sigma <= 0.2) return 0;
  // A sigma of 10 gives d = 19 and radius 9; an even d of 4 gives radius 2, a window of 5, as
  // windows are always odd to stay centred.
  const int d =
      std::max(1, static_cast<int>(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5)));
  return d / 2;
}

}  // namespace

int blurReach(double sigma) {
  return 3 * boxRadius(sigma);
}

void blurImageSurface(cairo_surface_t* s, double sigma) {
  if (sigma <= 0.2 || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return;
  // Cairo needs the flush before its pixels are touched directly, and mark_dirty afterwards to
  // notice the change.
  cairo_surface_flush(s);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  if (!px) return;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s) / 4;
  const int radius = boxRadius(sigma);
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(px, w, h, stride, radius, true);
    boxPass(px, w, h, stride, radius, false);
  }
  cairo_surface_mark_dirty(s);
}

void drawComposited(cairo_t* cr, const base::Rect& bounds, const Composite& asked,
                    const std::function<void()>& draw) {
  // Blurred and shadowed as far as the renderer blurs.
  Composite e = asked;
  // Held before the isPlain test, so a negative or NaN radius counts as no blur.
  e.blurRadius = heldBlurRadius(e.blurRadius);
  if (e.shadow) e.shadow->radius = heldBlurRadius(e.shadow->radius);
  if (e.isPlain()) {
    draw();
    return;
  }
  if (e.opacity <= 0) return;
  // Opacity alone needs no pixel access: the group is blended once, so overlapping shapes inside
  // it do not show through each other.
  if (e.blurRadius <= 0 && !e.shadow) {
    cairo_push_group(cr);
    draw();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, e.opacity);
    return;
  }
  // The group covers the bounds, grown by what the blur and shadow spread.
  const double blurSigma = e.blurRadius / 2;
  const double shadowSigma = e.shadow ? e.shadow->radius / 2 : 0;
  // A radius of 10 is a sigma of 5 and grows the area by 17.
  double grow = 3 * std::max(blurSigma, shadowSigma) + 2;
  base::Rect area = bounds.insetBy(-grow, -grow);
  if (e.shadow)
    area = area.unionWith(area.offsetBy(e.shadow->offset.width, e.shadow->offset.height));
  base::Rect box = deviceBox(cr, area);
  // Limited to the visible clip, so offscreen work stays small.
  const base::Rect clip = deviceClipBox(cr);
  // The clip is grown too, since content just outside it still bleeds in.
  box = box.intersection(clip.insetBy(-deviceLength(cr, grow), -deviceLength(cr, grow)));
  if (box.isNull() || box.isEmpty()) return;
  box = box.integral();

  cairo_save(cr);
  // The box is in device space, so it is clipped under the identity matrix; the user matrix
  // returns before `draw` runs.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  addRect(cr, box);
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
  cairo_push_group(cr);
  draw();
  cairo_pattern_t* group = cairo_pop_group(cr);
  cairo_surface_t* gs = nullptr;
  cairo_pattern_get_surface(group, &gs);
  const bool raster = gs && cairo_surface_get_type(gs) == CAIRO_SURFACE_TYPE_IMAGE;
  double offX = 0, offY = 0;
  if (raster) cairo_surface_get_device_offset(gs, &offX, &offY);

  if (e.shadow && raster) {
    const DropShadow& sh = *e.shadow;
    const int w = cairo_image_surface_get_width(gs), h = cairo_image_surface_get_height(gs);
    cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // With the offset cleared, group and shadow line up pixel for pixel; it must be restored
    // before the group is painted.
    cairo_surface_set_device_offset(gs, 0, 0);
    cairo_t* sc = cairo_create(shadow);
    cairo_set_source_rgba(sc, sh.color.r, sh.color.g, sh.color.b, sh.color.a);
    cairo_mask_surface(sc, gs, 0, 0);
    cairo_destroy(sc);
    cairo_surface_set_device_offset(gs, offX, offY);
    blurImageSurface(shadow, deviceLength(cr, sh.radius) / 2);
    double sx = sh.offset.width, sy = sh.offset.height;
    cairo_user_to_device_distance(cr, &sx, &sy);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // A group starting at device pixel (40, 30) has offset (-40, -30); a shadow offset of (0, 3)
    // at scale 2 lands at (40, 36).
    cairo_set_source_surface(cr, shadow, -offX + sx, -offY + sy);
    cairo_paint_with_alpha(cr, e.opacity);
    cairo_restore(cr);
    cairo_surface_destroy(shadow);
  }
  // Comes after the shadow, which is cut from the group's unblurred alpha.
  if (e.blurRadius > 0 && raster) blurImageSurface(gs, deviceLength(cr, e.blurRadius) / 2);
  cairo_set_source(cr, group);
  cairo_paint_with_alpha(cr, e.opacity);
  cairo_pattern_destroy(group);
  cairo_restore(cr);
}

base::Rect deviceClipBox(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  cairo_set_matrix(cr, &m);
  return {x0, y0, x1 - x0, y1 - y0};
}

base::Rect deviceBox(cairo_t* cr, const base::Rect& r) {
  // All four corners are mapped because rotation can make any of them the extreme.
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

}  // namespace ui
