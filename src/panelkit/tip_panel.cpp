/*
 * Builds the tip window once, fully transparent, and afterwards only moves, resizes and fades it.
 * The constructor nests the hosted content inside the material view, and the rounded mask goes on
 * that outer view. Both fades advance one shared counter, by which a late fade-out completion
 * learns whether it may still order the window out.
 */
#include "panelkit/tip_panel.h"

#include <utility>

#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "panelkit/tip_view.h"
#include "ui/effect_views.h"

namespace strandle {

TipPanel::TipPanel()
    : ui::Window("tip", ui::StyleMask::nonactivatingPanel, base::Rect{}),
      hosting_(std::make_shared<ui::HostingView>(TipView{BarTip::pinnedApps}.body())) {
  expectMainThread("TipPanel.init");
  setLevel(floatingPanelLevel());
  setCollectionBehavior(FloatingPanel::kCollectionBehavior);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
  setHasShadow(true);
  setIgnoresMouseEvents(true);
  setAnimationBehavior(FloatingPanel::kAnimationBehaviorNone);
  setAlphaValue(0);
  hosting_->sizingOptions = ui::SizingOptions::intrinsicContentSize;
  hosting_->setAutoresizingMask(ui::Autoresizing::widthSizable | ui::Autoresizing::heightSizable);
  auto material = std::make_shared<ui::VisualEffectView>();
  material->material = ui::VisualEffectView::Material::popover;
  material->blendingMode = ui::VisualEffectView::BlendingMode::behindWindow;
  material->state = ui::VisualEffectView::State::active;
  roundedMask(kCornerRadius).apply(*material);
  material->addSubview(hosting_);
  setContentView(std::move(material));
}

TipPanel::~TipPanel() {
  expectMainThread("TipPanel.deinit");
}

bool TipPanel::canBecomeKeyWindow() const {
  return false;
}

bool TipPanel::canBecomeMainWindow() const {
  return false;
}

void TipPanel::place(base::Rect f) {
  expectMainThread("TipPanel.place");
  if (f == frame()) return;
  const base::Size old = frame().size;
  setFrame(f, true);
  // A pure move ends here, since the content's frame and the shadow depend on the size, not the
  // position.
  if (f.size == old) return;
  hosting_->setFrame(contentView() ? contentView()->bounds() : base::Rect{});
  invalidateShadow();
}

void TipPanel::fadeIn() {
  expectMainThread("TipPanel.fadeIn");
  ++fade_;
  orderFrontRegardless();
  alpha_.animateAlpha(1, kFadeInDuration);
}

void TipPanel::fadeOut() {
  expectMainThread("TipPanel.fadeOut");
  // If this fade-out takes number 5 and a fadeIn() then makes it 6, the completion still holds 5,
  // sees 6 and leaves the window on screen.
  const int generation = ++fade_;
  // The completion holds only a weak reference, as the panel may be destroyed before the animation
  // ends.
  alpha_.animateAlpha(0, kFadeOutDuration, [weak = weakFactory_.weak(), generation] {
    expectMainThread("TipPanel.fadeOut completion");
    TipPanel* panel = weak.get();
    if (panel && panel->fade_ == generation) panel->orderOut();
  });
}

}  // namespace strandle
