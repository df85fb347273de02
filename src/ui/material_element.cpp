// The system's materials as fills of a shape: what was drawn beneath, blurred
// by the material's radius, under the material's tint in the appearance; in
// a window that lets what lies behind it show, that too shows through
// blurred (the screen puts it down under the window, ui/backdrop.h).

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <memory>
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
  // Its own look: the shape, the material and the appearance's tint. What
  // lies beneath it is not in it: a window's kept picture draws the blur
  // again where that changed (and no kept view holds a material).
  bool appendDrawKey(const Node& n, std::string& key) const override {
    key += static_cast<char>(shape_.kind);
    key += static_cast<char>(shape_.curve);
    appendKey(key, shape_.cornerRadius);
    key += static_cast<char>(material_);
    key += static_cast<char>(n.env.colorScheme);
    return true;
  }
  double radiusReadBeneath(const Node&) const override { return kMaterialBlurRadius; }
  std::optional<double> cornerBlendingBehind(const Node&, const base::Rect& frame) const override {
    return cornerIn(frame);
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    if (f.isEmpty()) return;
    const double corner = cornerIn(f);
    // The blur is kept with the view's slot until what lies beneath changes
    // (a view going out has none: the process's last few are looked in).
    KeptBlur* kept = nullptr;
    if (n.slot) {
      if (!n.slot->keptBlur) n.slot->keptBlur = std::make_shared<KeptBlur>();
      kept = n.slot->keptBlur.get();
    }
    const Color tint = materialTint(material_).resolve(n.env.colorScheme);
    // The blur puts the tint down with it where its shape is the fill's.
    const bool sameShape =
        shape_.kind == Shape::Kind::roundedRectangle && shape_.curve == CornerCurve::continuous;
    if (blurBeneath(rc.cr, f, corner, kMaterialBlurRadius,
                    std::hash<std::string>{}(n.id) ^ reinterpret_cast<std::uintptr_t>(&rc.graph),
                    kept, sameShape ? std::optional(tint) : std::nullopt) &&
        sameShape)
      return;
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
