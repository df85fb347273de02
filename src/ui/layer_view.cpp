#include "ui/layer_view.h"

#include <cairo.h>

#include <cmath>
#include <utility>

#include "ui/element_support.h"
#include "ui/layer.h"
#include "ui/renderer.h"

namespace ui {

namespace {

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
    if (layer_) drawLayerTree(rc.cr, *layer_, rc.now);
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
  double xs[4] = {inner.minX(), inner.maxX(), inner.minX(), inner.maxX()};
  double ys[4] = {inner.minY(), inner.minY(), inner.maxY(), inner.maxY()};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  // A pixel of room for filtering at the edges.
  return base::Rect{x0, y0, x1 - x0, y1 - y0}.insetBy(-1, -1);
}

}  // namespace ui
