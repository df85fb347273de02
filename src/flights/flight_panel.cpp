/*
 * Works out the panel and the arc for one icon flight, then runs movement, growth and blur
 * together over one duration. The rectangles stay in screen coordinates, and subtracting the
 * panel's origin turns them into layer coordinates.
 */
#include "flights/flight_panel.h"

#include <algorithm>

#include "base/main_thread.h"
#include "flights/blur_filter.h"
#include "flights/bounce_panel.h"
#include "ui/native_view.h"

namespace strandle {

namespace {

// The wider rectangle sets the rise: mid-heights 30 and 40 with widths 50 and 60 give 40 + 0.8 *
// 60 = 88.
double panelTop(base::Rect start, base::Rect end) {
  const double size = std::max(start.width(), end.width());
  return std::max(start.midY(), end.midY()) + FlightPanel::kRise * size;
}

base::Rect panelFrame(base::Rect start, base::Rect end) {
  const double size = std::max(start.width(), end.width());
  const double top = panelTop(start, end);
  // Centred on the arc's top, so the icon at its larger size still fits there.
  const base::Rect apex{(start.midX() + end.midX() - size) / 2, top - size / 2, size, size};
  return start.unionWith(end).unionWith(apex).insetBy(-FlightPanel::kMargin, -FlightPanel::kMargin);
}

}  // namespace

FlightPanel::FlightPanel(const ui::Bitmap& icon, base::Rect start, base::Rect end)
    : ui::Window("flight", ui::StyleMask::nonactivatingPanel, panelFrame(start, end)),
      start_(start),
      end_(end),
      top_(panelTop(start, end)),
      iconLayer_(ui::Layer::make()) {
  setFrame(panelFrame(start, end), false);
  // Must follow `setFrame`, because the content view takes its size from the frame.
  applyIconPanelSettings(*this);
  iconLayer_->name = "icon";
  iconLayer_->setContents(icon);
  iconLayer_->setContentsGravity(ui::ContentsGravity::resizeAspect);
  // Without a blur filter the icon flies unblurred.
  if (const auto blur = blurFilter(0)) iconLayer_->setFilters({*blur});
  ui::Transaction tx;
  tx.setDisableActions(true);
  iconLayer_->setFrame(start.offsetBy(-frame().minX(), -frame().minY()));
  contentView()->layer()->addSublayer(iconLayer_);
}

FlightPanel::Arc FlightPanel::arc() const {
  const base::Point s = start_.offsetBy(-frame().minX(), -frame().minY()).mid();
  const base::Point e = end_.offsetBy(-frame().minX(), -frame().minY()).mid();
  // A quadratic curve's midpoint is half the control point plus a quarter of each end, hence twice
  // the top minus the mean. Ends at 30 and 40 with a top of 88 give 176 - 35 = 141, and 70.5 +
  // 17.5 is 88 again.
  const double meanY = (s.y + e.y) / 2;
  return {s, {(s.x + e.x) / 2, 2 * (top_ - frame().minY()) - meanY}, e};
}

void FlightPanel::run(std::function<void()> completion) {
  const Arc path = arc();
  const base::Size from = start_.size, to = end_.size;
  const auto curve = ui::TimingFunction::easeInEaseOut();
  ui::Transaction tx;
  tx.setCompletionBlock([completion = std::move(completion)] {
    expectMainThread("FlightPanel.run");
    completion();
  });
  iconLayer_->add(ui::QuadraticPathAnimation(path.from, path.control, path.to, kDuration, curve),
                  "move");
  iconLayer_->add(ui::BasicAnimation("bounds.size", from, to, kDuration, curve), "grow");
  // The key path reaches the filter by its name "blur". The radius climbs to 6 within 0.1 s, holds
  // until 0.35 s and is back at 0 on arrival.
  iconLayer_->add(ui::KeyframeAnimation("filters.blur.inputRadius", {0.0, 6.0, 6.0, 0.0}, kDuration,
                                        {0, 0.2, 0.7, 1}),
                  "focus");
}

}  // namespace strandle
