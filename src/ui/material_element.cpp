// The system's materials as fills of a shape: what was drawn beneath, blurred
// by the material's radius, under the material's tint in the appearance; in
// a window that lets what lies behind it show, that too shows through
// blurred (the screen puts it down under the window, ui/backdrop.h).

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ui/backdrop.h"
#include "ui/element_support.h"

namespace ui {

namespace {

class MaterialElement final : public Element {
 public:
  MaterialElement(Shape shape, Material material) : shape_(shape), material_(material) {}
  std::string kind() const override { return "Material"; }
  bool sizesLike(const Element&) const override { return true; }  // takes what it is offered
  bool isOpaqueContent() const override { return true; }
  base::Size sizeThatFits(Node&, Proposal p) const override {
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  // Never kept as a picture: it shows what lies beneath it, which a kept
  // drawing of its subtree does not hold.
  bool appendDrawKey(const Node&, std::string&) const override { return false; }
  double radiusReadBeneath(const Node&) const override { return kMaterialBlurRadius; }
  std::optional<double> cornerBlendingBehind(const Node&, const base::Rect& frame) const override {
    return cornerIn(frame);
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    if (f.isEmpty()) return;
    const double corner = cornerIn(f);
    blurBeneath(rc.cr, f, corner, kMaterialBlurRadius,
                std::hash<std::string>{}(n.id) ^ reinterpret_cast<std::uintptr_t>(&rc.graph));
    const Color tint = materialTint(material_).resolve(n.env.colorScheme);
    cairo_save(rc.cr);
    cairo_new_path(rc.cr);
    shape_.addPath(rc.cr, f);
    cairo_set_source_rgba(rc.cr, tint.r, tint.g, tint.b, tint.a);
    cairo_fill(rc.cr);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += std::string(" ") + shape_.name();
    if (shape_.kind == Shape::Kind::roundedRectangle)
      line += " r=" + formatNumber(shape_.cornerRadius);
    line += material_ == Material::ultraThin ? " ultraThin" : " regular";
    return true;
  }

 private:
  double cornerIn(const base::Rect& f) const {
    const double half = std::min(f.width(), f.height()) / 2;
    return shape_.kind == Shape::Kind::rectangle          ? 0
           : shape_.kind == Shape::Kind::roundedRectangle ? std::min(shape_.cornerRadius, half)
                                                          : half;
  }

  Shape shape_;
  Material material_;
};

}  // namespace

DynamicColor materialTint(Material material) {
  // Light in the light appearance and dark in the dark one, as what stands
  // in front of them is drawn for.
  const double alpha = material == Material::ultraThin ? 0.45 : 0.82;
  return {Color::white(0.97, alpha), DynamicColor::windowBackground().dark.withAlpha(alpha)};
}

View ShapeView::fill(Material material) const {
  return make<MaterialElement>(shape_, material);
}

}  // namespace ui
