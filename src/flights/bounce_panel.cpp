/*
 * Prepares a transparent panel that lets clicks through, fits it to a tile with headroom and moves
 * an icon layer in it with one keyframe animation. `place` has to come before `hop`: it sets the
 * layer's contents and the width that scales the hops, which is 0 until then.
 */
#include "flights/bounce_panel.h"

#include "base/main_thread.h"
#include "flights/panel_behavior.h"
#include "platform/own_windows.h"
#include "ui/native_view.h"

namespace strandle {

void applyIconPanelSettings(ui::Window& panel) {
  panel.setLevel(platform::WindowLevel::dock + 2);
  panel.setCollectionBehavior(kEverySpaceBeside);
  panel.setOpaque(false);
  panel.setBackgroundColor(ui::Color::clear());
  panel.setHasShadow(false);
  panel.setIgnoresMouseEvents(true);
  panel.setAnimationBehavior(kNoAnimation);
  // Sized from the panel's frame at this moment, so a later resize must resize the view as well,
  // as `place` does.
  panel.setContentView(std::make_shared<ui::NativeView>(base::Rect{{0, 0}, panel.frame().size}));
}

BouncePanel::BouncePanel(ui::Bitmap icon)
    : ui::Window("bounce", ui::StyleMask::nonactivatingPanel),
      icon_(std::move(icon)),
      iconLayer_(ui::Layer::make()) {
  applyIconPanelSettings(*this);
  iconLayer_->name = "icon";
  iconLayer_->setContentsGravity(ui::ContentsGravity::resizeAspect);
  iconLayer_->setOpacity(0);
  contentView()->layer()->addSublayer(iconLayer_);
}

void BouncePanel::place(base::Rect r) {
  // A 50 by 50 tile gives a panel 95 high, which leaves 45 for the highest hop, 0.9 * 50.
  setFrame({r.minX(), r.minY(), r.width(), r.height() * (1 + kHeadroom)}, false);
  contentView()->setFrame({{0, 0}, frame().size});
  ui::Transaction tx;
  tx.setDisableActions(true);
  if (r.width() != iconSize_) {
    // The icon is drawn once per width; the layer scales it.
    iconLayer_->setContents(icon_);
    iconSize_ = r.width();
  }
  iconLayer_->setFrame({0, 0, r.width(), r.height()});
}

void BouncePanel::hop(std::function<void()> completion) {
  std::vector<ui::AnimValue> values{0.0};
  std::vector<double> times{0.0};
  std::vector<ui::TimingFunction> curves;
  double t = 0;
  // Each hop adds a peak and a landing, timed as fractions of the whole. At width 50 the first
  // peaks at 45 at 0.22 / 0.92, about 0.24, and lands at about 0.48. The durations must add up to
  // kHopDuration for the last time to be 1.
  for (const auto& [height, duration] : kHops) {
    values.push_back(height * iconSize_);
    values.push_back(0.0);
    times.push_back((t + duration / 2) / kHopDuration);
    times.push_back((t + duration) / kHopDuration);
    curves.push_back(ui::TimingFunction::easeOut());
    curves.push_back(ui::TimingFunction::easeIn());
    t += duration;
  }
  ui::Transaction tx;
  tx.setCompletionBlock([completion = std::move(completion)] {
    expectMainThread("BouncePanel.hop");
    completion();
  });
  iconLayer_->add(ui::KeyframeAnimation("transform.translation.y", std::move(values), kHopDuration,
                                        std::move(times), std::move(curves)),
                  "hop");
}

}  // namespace strandle
