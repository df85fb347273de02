#include "barview/pointer_glow.h"

#include <memory>
#include <vector>

#include "base/observable.h"

namespace strandle {

ui::View PointerGlow::body() const {
  if (!pointer) return ui::EmptyView();
  const PointerGlow self = *this;
  BarPointer* model = pointer;
  return ui::Observing(
      [model](std::function<void()> invalidate) -> std::shared_ptr<void> {
        auto subscriptions = std::make_shared<std::vector<base::Subscription>>();
        subscriptions->push_back(model->location.observe([invalidate](auto&) { invalidate(); }));
        subscriptions->push_back(model->isNear.observe([invalidate](auto&) { invalidate(); }));
        subscriptions->push_back(model->scale.observe([invalidate](auto&) { invalidate(); }));
        return subscriptions;
      },
      [self] { return self.glow(); });
}

ui::View PointerGlow::glow() const {
  const base::Point location = pointer->location.get();
  const bool isNear = pointer->isNear.get();
  const double scale = pointer->scale.get();
  const base::Rect bar = barFrame;

  const ui::View spot = ui::Fill(ui::RadialGradient{ui::evenStops({ui::Color::white(1, 0.45),
                                                                   ui::Color::white(1, 0.1575),
                                                                   ui::Color::white(1, 0)}),
                                                    ui::UnitPoint::center(), 0, kRadius})
                            .frame(kDiameter, kDiameter);

  return ui::GeometryReader([spot, location, scale, bar](ui::GeometryProxy g) {
           // The pointer in the glow's own space: the bar window's space is
           // flipped (origin top left) against the screen's.
           const double x = location.x - bar.minX() - g.frame.minX();
           const double y = bar.maxY() - location.y - g.frame.minY();
           // The reader lays the spot out at its top left; the offset puts
           // its centre under the pointer. Scale changes ease; the position
           // follows the pointer at once, whatever else animates.
           return spot.scaleEffect(scale)
               .animation(ui::Animation::easeOut(0.35), scale)
               .offset(x - kRadius, y - kRadius)
               .animation(std::nullopt, ui::Key(base::Rect{x, y, 0, 0}));
         })
      .opacity(isNear ? 1 : 0)
      .animation(ui::Animation::easeOut(0.25), isNear)
      .allowsHitTesting(false);
}

}  // namespace strandle
