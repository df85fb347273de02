#include "barview/pointer_glow.h"

#include <cairo.h>

#include <memory>
#include <vector>

#include "base/observable.h"
#include "ui/layer.h"
#include "ui/layer_view.h"
#include "ui/shape.h"

namespace strandle {

namespace {

// The spot, drawn once: white fading out from the centre.
ui::Bitmap spotPicture() {
  constexpr double kScale = 2;
  const int side = static_cast<int>(PointerGlow::kDiameter * kScale);
  ui::Bitmap spot = ui::Bitmap::create(side, side, kScale);
  cairo_t* cr = cairo_create(spot.surface());
  cairo_scale(cr, kScale, kScale);
  const base::Rect r{0, 0, PointerGlow::kDiameter, PointerGlow::kDiameter};
  ui::setPaint(
      cr,
      ui::RadialGradient{ui::evenStops({ui::Color::white(1, 0.45), ui::Color::white(1, 0.1575),
                                        ui::Color::white(1, 0)}),
                         ui::UnitPoint::center(), 0, PointerGlow::kRadius},
      r);
  cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(spot.surface());
  return spot;
}

// The glow's layer, kept with the view while it stays. It follows the
// pointer's model itself: a move changes its position (no pass over the
// bar), a change of scale or nearness eases.
class GlowLayer {
 public:
  explicit GlowLayer(BarPointer& pointer) : pointer_(pointer), layer_(ui::Layer::make()) {
    layer_->name = "glow";
    layer_->setBounds({0, 0, PointerGlow::kDiameter, PointerGlow::kDiameter});
    layer_->setContents(spotPicture());
    layer_->setOpacity(pointer.isNear.get() ? 1 : 0);
    layer_->setTransform(ui::Transform::scale(pointer.scale.get()));
    subscriptions_.push_back(pointer.location.observe([this](auto&) { place(); }));
    subscriptions_.push_back(pointer.isNear.observe(
        [this](const bool& near) { ease("opacity", near ? 1.0 : 0.0, 0.25); }));
    subscriptions_.push_back(
        pointer.scale.observe([this](const double& s) { ease("transform.scale", s, 0.35); }));
  }
  GlowLayer(const GlowLayer&) = delete;
  GlowLayer& operator=(const GlowLayer&) = delete;

  const std::shared_ptr<ui::Layer>& layer() const { return layer_; }
  void setBarFrame(base::Rect frame) {
    bar_ = frame;
    place();
  }

 private:
  // The pointer in the bar's space: the bar window's space is flipped
  // (origin top left) against the screen's.
  void place() {
    const base::Point p = pointer_.location.get();
    layer_->setPosition({p.x - bar_.minX(), bar_.maxY() - p.y});
  }
  void ease(const char* keyPath, double to, double duration) {
    const auto was = layer_->value(keyPath);
    if (was && std::get<double>(*was) == to) return;
    // From where it is drawn now (mid-way through an earlier change too).
    const auto from = layer_->presentationValue(keyPath);
    layer_->setValue(keyPath, to);
    layer_->add(ui::BasicAnimation(keyPath, from, to, duration, ui::TimingFunction::easeOut()),
                keyPath);
  }

  BarPointer& pointer_;
  std::shared_ptr<ui::Layer> layer_;
  base::Rect bar_;
  std::vector<base::Subscription> subscriptions_;
};

}  // namespace

ui::View PointerGlow::body() const {
  if (!pointer) return ui::EmptyView();
  BarPointer* model = pointer;
  const base::Rect bar = barFrame;
  return ui::detail::makeStateful([model, bar](ui::Graph& graph, const std::string& id) {
           std::function<void()> invalidate;
           auto glow = std::static_pointer_cast<GlowLayer>(ui::detail::stateSlot(
               graph, id,
               [model] {
                 return std::static_pointer_cast<void>(std::make_shared<GlowLayer>(*model));
               },
               invalidate));
           glow->setBarFrame(bar);
           return ui::LayerView(glow->layer());
         })
      .allowsHitTesting(false);
}

}  // namespace strandle
