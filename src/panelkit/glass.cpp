/*
 * Puts either the system's glass or a material behind views and panels, with drawsGlass as the
 * version test. A pill goes through glassSurface, which on new systems hands over to glassEffect;
 * that hosts a ShapedGlass and writes style and shape into it on each update.
 */
#include "panelkit/glass.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "platform/system_info.h"
#include "ui/effect_views.h"

namespace strandle {

namespace {

// The system's glass in a shape: its corners follow the shape at every size.
// It is only a surface; the control in front of it takes the clicks.
class ShapedGlass : public ui::GlassEffectView {
 public:
  ui::Shape shape;

  void setFrame(base::Rect frame) override {
    ui::GlassEffectView::setFrame(frame);
    applyShape();
  }
  // A corner radius of 16 stays 16 on a 200 by 60 frame but drops to 10 on one 20 high; a capsule
  // 24 high gets 12. An empty frame gives 0 until setFrame brings the real size, so shape and
  // frame may arrive in either order.
  void applyShape() {
    const double half = std::min(frame().width(), frame().height()) / 2;
    switch (shape.kind) {
      case ui::Shape::Kind::rectangle:
        cornerRadius = 0;
        break;
      case ui::Shape::Kind::roundedRectangle:
        cornerRadius = std::min(shape.cornerRadius, half);
        break;
      default:
        cornerRadius = half;
        break;
    }
  }
  ui::NativeView* hitTest(base::Point) override { return nullptr; }
};

}  // namespace

bool drawsGlass() {
  return platform::Platform::isInstalled() &&
         platform::Platform::current().systemInfo().operatingSystemVersion().isAtLeast(26);
}

std::shared_ptr<ui::NativeView> panelBackground(std::shared_ptr<ui::NativeView> content, bool glass,
                                                double materialCornerRadius) {
  // The glass gets no corner radius here; FloatingPanel::position sets it from the height, and
  // materialCornerRadius goes unused.
  if (glass) {
    auto view = std::make_shared<ui::GlassEffectView>();
    view->setContentView(std::move(content));
    return view;
  }
  auto material = std::make_shared<ui::VisualEffectView>();
  material->material = ui::VisualEffectView::Material::popover;
  material->blendingMode = ui::VisualEffectView::BlendingMode::behindWindow;
  material->state = ui::VisualEffectView::State::active;
  roundedMask(materialCornerRadius).apply(*material);
  content->setAutoresizingMask(ui::Autoresizing::widthSizable | ui::Autoresizing::heightSizable);
  material->addSubview(std::move(content));
  return material;
}

ui::DynamicColor regularMaterialColor() {
  return ui::materialTint(ui::Material::regular);
}

ui::View glassEffect(ui::View view, ui::GlassEffectView::Style style, ui::Shape shape) {
  return view.background(ui::Representable(
      [] { return std::static_pointer_cast<ui::NativeView>(std::make_shared<ShapedGlass>()); },
      [style, shape](ui::NativeView& native) {
        // The cast relies on the factory above making nothing but a ShapedGlass.
        auto& glass = static_cast<ShapedGlass&>(native);
        glass.style = style;
        glass.shape = shape;
        // A new shape can come without a new frame, so setFrame alone would leave the old corners.
        glass.applyShape();
      }));
}

ui::View glassSurface(ui::View view, ui::Shape shape) {
  if (!drawsGlass()) return view.background(ui::ShapeView(shape).fill(ui::Material::regular));
  return glassEffect(std::move(view), ui::GlassEffectView::Style::regular, shape);
}

ui::View pillBackground(ui::View view, bool isHovered) {
  const ui::Shape capsule = ui::Shape::capsule(ui::CornerCurve::continuous);
  const ui::View fill =
      ui::ShapeView(capsule).fill(ui::DynamicColor::primaryLabel().opacity(isHovered ? 0.07 : 0));
  // The hover fill is added before the glass, so it lies between the label and the glass rather
  // than behind both.
  return glassSurface(view.background(fill).contentShape(capsule), capsule);
}

ui::View GlassGroup::body() const {
  if (!drawsGlass()) return content;
  return ui::ZStack({content});
}

}  // namespace strandle
