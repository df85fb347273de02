#include "ui/layer_view.h"

#include <cairo.h>

#include <cmath>
#include <string>
#include <utility>

#include "ui/element_support.h"
#include "ui/layer.h"
#include "ui/renderer.h"

namespace ui {

namespace {

// The copy last put down, for the next move to find without a look-up.
struct PlacedCopy {
  Bitmap source;  // held, so that its pixels stay the ones copied
  int width = 0, height = 0;
  bool upsideDown = false;
  Bitmap sized;
};

// A layer that shows nothing but a picture, moved and scaled without
// rotation onto a device that only scales and moves: put down at whole
// pixels from a copy made once for its size in pixels (a moving layer is
// drawn on every move; resampling it each time is most of that). False
// when the layer needs the general drawing.
bool drawAsPlacedPicture(cairo_t* cr, const Layer& layer, double now, PlacedCopy& last) {
  if (layer.delegate() || !layer.sublayers().empty()) return false;
  const LayerState s = layer.presentation(now);
  if (s.hidden || s.opacity <= 0) return true;
  const std::optional<base::Rect> frame = s.pictureFrame();
  if (!frame || (s.masksToBounds && s.cornerRadius > 0)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
  const auto [x, y] = frame->origin;
  const auto [w, h] = frame->size;
  const int pw = static_cast<int>(std::lround(w * m.xx));
  const int ph = static_cast<int>(std::lround(h * m.yy));
  if (pw <= 0 || ph <= 0) return true;
  const Bitmap& source = s.contents;
  // Layer space is y-up unless flipped; a picture's rows run downwards.
  const bool upsideDown = !layer.isGeometryFlipped();
  if (!(last.source == source) || last.width != pw || last.height != ph ||
      last.upsideDown != upsideDown)
    last = {source, pw, ph, upsideDown, Bitmap()};
  if (!last.sized)
    last.sized = source.derived(
        "placed:" + std::to_string(pw) + "x" + std::to_string(ph) + (upsideDown ? "u" : ""), [&] {
          Bitmap out = Bitmap::create(pw, ph, source.scale());
          cairo_t* g = cairo_create(out.surface());
          if (upsideDown) {
            cairo_translate(g, 0, ph);
            cairo_scale(g, 1, -1);
          }
          cairo_scale(g, static_cast<double>(pw) / source.pixelWidth(),
                      static_cast<double>(ph) / source.pixelHeight());
          cairo_set_source_surface(g, source.surface(), 0, 0);
          cairo_pattern_set_filter(cairo_get_source(g), CAIRO_FILTER_GOOD);
          cairo_paint(g);
          cairo_destroy(g);
          cairo_surface_flush(out.surface());
          return out;
        });
  const Bitmap& sized = last.sized;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, sized.surface(), std::round(m.xx * x + m.x0),
                           std::round(m.yy * y + m.y0));
  if (s.opacity >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, s.opacity);
  cairo_restore(cr);
  return true;
}

class LayerViewElement final : public Element {
 public:
  explicit LayerViewElement(std::shared_ptr<Layer> layer) : layer_(std::move(layer)) {}
  std::string kind() const override { return "Layer"; }
  // Its layer's look is keyed apart (it changes without a pass).
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  base::Size sizeThatFits(Node&, Proposal p) const override {
    auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 0.0; };
    return {finite(p.width), finite(p.height)};
  }
  void render(const Node&, RenderContext& rc) const override {
    if (layer_ && !drawAsPlacedPicture(rc.cr, *layer_, rc.now, placed_))
      drawLayerTree(rc.cr, *layer_, rc.now);
  }
  base::Rect mapDrawnArea(const Node&, const RenderContext& rc,
                          const base::Rect& inner) const override {
    return layer_ ? inner.unionWith(presentedArea(*layer_, rc.now)) : inner;
  }
  const Layer* movingLayer() const override { return layer_.get(); }
  bool describe(const Node&, std::string& line) const override {
    if (!layer_) return true;
    const LayerState& m = layer_->model();
    line += " layer=" + (layer_->name.empty() ? std::string("-") : layer_->name) + " position=(" +
            formatNumber(m.position.x) + ", " + formatNumber(m.position.y) +
            ") opacity=" + formatNumber(m.opacity) + " scale=" + formatNumber(m.transform.scaleX);
    return true;
  }
  // The values it is drawn at now, where they differ from the model.
  void describePresentation(const Node&, const Graph&, double now,
                            std::string& line) const override {
    if (!layer_) return;
    const LayerState& m = layer_->model();
    const LayerState p = layer_->presentation(now);
    if (!(p.position == m.position))
      line += " presentedPosition=(" + formatNumber(p.position.x) + ", " +
              formatNumber(p.position.y) + ")";
    if (p.opacity != m.opacity) line += " presentedOpacity=" + formatNumber(p.opacity);
    if (p.transform.scaleX != m.transform.scaleX)
      line += " presentedScale=" + formatNumber(p.transform.scaleX);
  }

 private:
  std::shared_ptr<Layer> layer_;
  mutable PlacedCopy placed_;
};

}  // namespace

View LayerView(std::shared_ptr<Layer> layer) {
  return make<LayerViewElement>(std::move(layer));
}

base::Rect presentedArea(const Layer& layer, double now) {
  const LayerState s = layer.presentation(now);
  if (s.hidden || s.opacity <= 0) return base::Rect::null();
  // As drawLayerTree places it: parent = position + T(q - anchor).
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, s.position.x, s.position.y);
  const Transform& t = s.transform;
  cairo_matrix_translate(&m, t.translateX, t.translateY);
  cairo_matrix_rotate(&m, t.rotation);
  cairo_matrix_scale(&m, t.scaleX, t.scaleY);
  const base::Rect b = s.bounds;
  cairo_matrix_translate(&m, -(b.minX() + s.anchorPoint.x * b.width()),
                         -(b.minY() + s.anchorPoint.y * b.height()));
  base::Rect inner = b;
  if (s.shadow.opacity > 0) inner = spreadBy(inner, s.shadow.radius, s.shadow.offset);
  for (const Filter& f : s.filters)
    if (f.type == "gaussianBlur") inner = spreadBy(inner, f.inputRadius);
  if (!s.masksToBounds) {
    cairo_matrix_t flip;
    cairo_matrix_init_identity(&flip);
    if (layer.isGeometryFlipped()) {
      cairo_matrix_translate(&flip, 0, 2 * b.minY() + b.height());
      cairo_matrix_scale(&flip, 1, -1);
    }
    for (const auto& sub : layer.sublayers()) {
      base::Rect a = presentedArea(*sub, now);
      if (a.isNull()) continue;
      double x0 = a.minX(), y0 = a.minY(), x1 = a.maxX(), y1 = a.maxY();
      cairo_matrix_transform_point(&flip, &x0, &y0);
      cairo_matrix_transform_point(&flip, &x1, &y1);
      inner = inner.unionWith(
          {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)});
    }
  }
  // A pixel of room for filtering at the edges.
  return boxUnder(m, inner).insetBy(-1, -1);
}

}  // namespace ui
