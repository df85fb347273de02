/*
 * Draws translucent panel views with cairo: material fills with an optional stretched mask, glass
 * over a blurred backdrop, and plain boxes and separators. A masked material is normally rendered
 * once into a device-pixel bitmap and then only painted until its look or mask changes. Glass
 * keeps its blur radius as a filter value on a named sublayer, which its draw reads back before it
 * fills and rims the shape. The rounded mask made at the end suits the nine-slice stretching.
 */
#include "ui/effect_views.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ui/backdrop.h"
#include "ui/outline.h"
#include "ui/shape.h"

namespace ui {

namespace {

// The tint of a material: light greys in light; in dark the window
// background's dark grey at the same opacity (the HUD is dark in both, the
// selection blue in both).
Color materialColor(VisualEffectView::Material m, ColorScheme scheme) {
  using M = VisualEffectView::Material;
  // The inner call asks for the light colour, so it ends after one step; only its alpha is used. A
  // dark sidebar gets the dark window background at 0.78.
  if (scheme == ColorScheme::dark && m != M::hudWindow && m != M::selection)
    return DynamicColor::windowBackground().dark.withAlpha(materialColor(m, ColorScheme::light).a);
  switch (m) {
    case M::hudWindow:
      return Color::white(0.12, 0.82);
    case M::sidebar:
      return Color::white(0.93, 0.78);
    case M::popover:
    case M::menu:
      return Color::white(0.97, 0.86);
    case M::titlebar:
    case M::headerView:
      return Color::white(0.92, 0.9);
    case M::toolTip:
      return Color::white(0.98, 0.95);
    case M::selection:
      return Color::blue().opacity(0.3);
    default:
      return Color::white(0.95, 0.9);
  }
}

// Draws `image` stretched over `rect` as nine slices, keeping the corners.
void drawNineSlice(cairo_t* cr, const Bitmap& image, const CapInsets& caps,
                   const base::Rect& rect) {
  const base::Size s = image.size();
  // Cuts in the image and in the target, paired by index. An image 21 wide with caps of 10 has a
  // middle slice 1 wide, which covers 180 of a 200-wide target.
  const double xs[4] = {0, caps.left, s.width - caps.right, s.width};
  const double ys[4] = {0, caps.top, s.height - caps.bottom, s.height};
  const double dx[4] = {rect.minX(), rect.minX() + caps.left, rect.maxX() - caps.right,
                        rect.maxX()};
  const double dy[4] = {rect.minY(), rect.minY() + caps.top, rect.maxY() - caps.bottom,
                        rect.maxY()};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double sw = xs[i + 1] - xs[i], sh = ys[j + 1] - ys[j];
      const double dw = dx[i + 1] - dx[i], dh = dy[j + 1] - dy[j];
      // A zero cap or a target with no middle gives an empty slice; drawing it would scale by zero
      // or divide by zero.
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      cairo_save(cr);
      // Slices meet inside device pixels at fractional positions: adding
      // their coverage, rather than laying one over the other, leaves no
      // lighter seam where they meet.
      cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
      cairo_rectangle(cr, dx[i], dy[j], dw, dh);
      cairo_clip(cr);
      cairo_translate(cr, dx[i], dy[j]);
      cairo_scale(cr, dw / sw, dh / sh);
      cairo_translate(cr, -xs[i], -ys[j]);
      // Slices are measured in points, the surface in pixels; this brings one to the other.
      cairo_scale(cr, 1 / image.scale(), 1 / image.scale());
      cairo_set_source_surface(cr, image.surface(), 0, 0);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  }
}

}  // namespace

// Nothing kept is dropped here: draw compares both the mask and the caps with those of its kept
// pixels.
void VisualEffectView::setMaskImage(Bitmap image, CapInsets caps) {
  mask_ = std::move(image);
  caps_ = caps;
}

void VisualEffectView::draw(cairo_t* cr) const {
  const ColorScheme scheme = effectiveColorScheme();
  const Color c = materialColor(material, scheme);
  const base::Rect b = bounds();
  if (!mask_) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    addRect(cr, b);
    cairo_fill(cr);
    return;
  }
  // The masked fill is drawn once for each look into device pixels, and
  // then only put down (the bar's background is under every redraw).
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double ox = b.minX(), oy = b.minY();
  cairo_user_to_device(cr, &ox, &oy);
  // Only the fraction of a device pixel goes into the look. Origins at 10.25 and 42.25 both give
  // 0.25, so a move by whole pixels reuses the kept bitmap.
  const double fx = std::floor(ox), fy = std::floor(oy);
  std::vector<double> look = {m.xx,       m.yx,       m.xy,
                              m.yy,       ox - fx,    oy - fy,
                              b.width(),  b.height(), static_cast<double>(material),
                              caps_.top,  caps_.left, caps_.bottom,
                              caps_.right};
  look.push_back(static_cast<double>(scheme));
  if (kept_.look != look || !kept_.pixels || !(kept_.mask == mask_)) {
    // The device box of the bounds, a pixel of room around it.
    double xs[4] = {b.minX(), b.maxX(), b.minX(), b.maxX()};
    double ys[4] = {b.minY(), b.minY(), b.maxY(), b.maxY()};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // All four corners are mapped because a turned or flipped matrix can put the extremes at any
    // of them.
    for (int i = 0; i < 4; ++i) {
      cairo_user_to_device(cr, &xs[i], &ys[i]);
      x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
      y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
    }
    x0 = std::floor(x0) - 1, y0 = std::floor(y0) - 1;
    x1 = std::ceil(x1) + 1, y1 = std::ceil(y1) + 1;
    // A box over 8192 pixels on a side is drawn straight to the target and not kept.
    if (x1 - x0 > 8192 || y1 - y0 > 8192) {
      drawMasked(cr, c);
      return;
    }
    Bitmap pixels = Bitmap::create(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    cairo_t* g = cairo_create(pixels.surface());
    cairo_matrix_t at = m;
    // Moves the box's corner to pixel (0, 0) of the bitmap while keeping the scale and the
    // fraction of a pixel.
    at.x0 -= x0;
    at.y0 -= y0;
    cairo_set_matrix(g, &at);
    drawMasked(g, c);
    cairo_destroy(g);
    cairo_surface_flush(pixels.surface());
    // The offset is from the floored origin: with fx 10 and x0 9 it is -1, and once the view is at
    // fx 42 the bitmap goes down at 41.
    kept_ = {look, std::move(pixels), {x0 - fx, y0 - fy}, mask_};
  }
  cairo_save(cr);
  // The pixels are already in device space, so the matrix is set aside and they land unscaled at
  // whole positions.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, kept_.pixels.surface(), fx + kept_.offset.x, fy + kept_.offset.y);
  cairo_paint(cr);
  cairo_restore(cr);
}

void VisualEffectView::drawMasked(cairo_t* cr, Color c) const {
  // The mask is drawn into a group and used as the alpha of the fill.
  cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
  // The new group is empty, so the added slices sum only with one another.
  drawNineSlice(cr, mask_, caps_, bounds());
  cairo_pattern_t* mask = cairo_pop_group(cr);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_mask(cr, mask);
  cairo_pattern_destroy(mask);
}

// The backdrop sublayer is found again by its name, both for drawing and when the appearance
// changes.
GlassEffectView::GlassEffectView(base::Rect frame) : NativeView(frame) {
  auto backdrop = Layer::make();
  backdrop->name = kBackdropLayerClass;
  // Not a blur of the layer's own content: the renderer leaves it alone.
  backdrop->setFilters({Filter{"glassBackground", "backdropBlur", kSystemBlurRadius}});
  layer()->addSublayer(std::move(backdrop));
}

void GlassEffectView::describe(std::string& line) const {
  line += style == Style::clear ? " style=clear" : " style=regular";
}

void GlassEffectView::setContentView(std::shared_ptr<NativeView> view) {
  // The old content leaves before the new one comes in; a null view just leaves the glass without
  // content.
  if (content_) content_->removeFromSuperview();
  content_ = std::move(view);
  if (!content_) return;
  content_->setFrame(bounds());
  content_->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
  addSubview(content_);
}

void GlassEffectView::setFrame(base::Rect frame) {
  NativeView::setFrame(frame);
  if (content_) content_->setFrame(bounds());
}

std::optional<double> GlassEffectView::backdropRadius() const {
  for (const auto& sublayer : layer()->sublayers()) {
    if (sublayer->name != kBackdropLayerClass) continue;
    if (const auto value = sublayer->value(kBlurRadiusKeyPath))
      if (const double* radius = std::get_if<double>(&*value)) return *radius;
  }
  return std::nullopt;
}

void GlassEffectView::viewDidChangeEffectiveAppearance() {
  NativeView::viewDidChangeEffectiveAppearance();
  for (const auto& sublayer : layer()->sublayers()) {
    if (sublayer->name != kBackdropLayerClass) continue;
    const auto value = sublayer->value(kBlurRadiusKeyPath);
    // A radius that differs from the system value is put back to it here; one already equal is not
    // set again.
    if (value && *value == AnimValue(kSystemBlurRadius)) continue;
    sublayer->setValue(kBlurRadiusKeyPath, kSystemBlurRadius);
  }
}

void GlassEffectView::draw(cairo_t* cr) const {
  const base::Rect b = bounds();
  // Glass of no width or no height shows nothing, not even its rim.
  if (b.isEmpty()) return;
  // The order matters: the blur goes under the translucent fill, and the rim is stroked last.
  // Without a radius on the backdrop the blur is left out.
  if (const auto radius = backdropRadius())
    blurBeneath(cr, b, cornerRadius, *radius, reinterpret_cast<std::uintptr_t>(this), &keptBlur_);
  // Regular glass frosts in the appearance's window grey; clear glass only
  // catches a little light.
  const bool dark = effectiveColorScheme() == ColorScheme::dark;
  Color fill = style == Style::clear ? Color::white(1, 0.18)
               : dark                ? DynamicColor::windowBackground().dark.withAlpha(0.55)
                                     : Color::white(0.98, 0.55);
  if (tintColor) fill = mix(fill, *tintColor, 0.35);
  cairo_new_path(cr);
  addRoundedRect(cr, b, cornerRadius, CornerCurve::continuous);
  cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, fill.a);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

double GlassEffectView::radiusBlurredBeneath() const {
  return std::max(backdropRadius().value_or(0), NativeView::radiusBlurredBeneath());
}

void Box::draw(cairo_t* cr) const {
  const base::Rect b = bounds();
  if (boxType == BoxType::separator) {
    const Color c = DynamicColor::separator().resolve(effectiveColorScheme());
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    // A one-point line along the longer side.
    if (b.width() >= b.height())
      cairo_rectangle(cr, b.minX(), b.midY() - 0.5, b.width(), 1);
    else
      cairo_rectangle(cr, b.midX() - 0.5, b.minY(), 1, b.height());
    cairo_fill(cr);
    return;
  }
  cairo_new_path(cr);
  addRoundedRect(cr, b, cornerRadius, CornerCurve::circular);
  cairo_set_source_rgba(cr, fillColor.r, fillColor.g, fillColor.b, fillColor.a);
  // The path is kept for the border; the last cairo_new_path drops it when there is no border to
  // stroke.
  cairo_fill_preserve(cr);
  if (borderWidth > 0) {
    cairo_set_source_rgba(cr, borderColor.r, borderColor.g, borderColor.b, borderColor.a);
    cairo_set_line_width(cr, borderWidth);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
}

// The side is two radii and one stretchable point: radius 8 gives 17 points, or 34 pixels at scale
// 2. Caps equal to the radius then leave a one-point middle to stretch.
Bitmap roundedMaskBitmap(double radius, double scale) {
  const double side = 2 * radius + 1;
  Bitmap b = Bitmap::create(static_cast<int>(std::ceil(side * scale)),
                            static_cast<int>(std::ceil(side * scale)), scale);
  cairo_t* cr = cairo_create(b.surface());
  cairo_scale(cr, scale, scale);
  addRoundedRect(cr, {0, 0, side, side}, radius, CornerCurve::circular);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

}  // namespace ui
