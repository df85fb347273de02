/*
 * Stacks a bar's content and its backing in one of two ways, chosen once in the constructor by
 * `hasGlass`. With glass, the content moves between being the glass's content view and a direct
 * subview as the island style changes; without it, the layers are fixed and `glass_` stays null.
 * The setters record their value in both cases, so the getters answer alike.
 */
#include "bar/bar_background.h"

#include "base/main_thread.h"
#include "base/main_thread_release.h"
#include "panelkit/bar_glass.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "platform/system_info.h"

namespace strandle {

DimFill::DimFill(base::Rect frame) : ui::NativeView(frame) {
  expectMainThread("DimFill.init");
  updateLayer();
  // Without an installed platform the colour is resolved once above and not followed.
  if (!platform::Platform::isInstalled()) return;
  // Held by the view: the handler goes with it.
  appearanceWatch_ = platform::Platform::current().application().observeEffectiveAppearance(
      [this] { updateLayer(); });
}

void DimFill::updateLayer() {
  expectMainThread("DimFill.updateLayer");
  // There is nothing to colour without a layer.
  if (!layer()) return;
  // The window background colour of each appearance.
  constexpr ui::DynamicColor kWindowBackground{ui::Color::windowBackground(),
                                               ui::Color::white(0.196)};
  layer()->setBackgroundColor(kWindowBackground.resolve(applicationColorScheme()).opacity(kAlpha));
}

bool BarBackground::hasGlass() {
  return platform::Platform::isInstalled() &&
         platform::Platform::current().systemInfo().operatingSystemVersion().isAtLeast(26);
}

BarBackground::BarBackground(base::Rect frame, std::shared_ptr<ui::NativeView> content)
    : ui::NativeView(frame), content_(std::move(content)) {
  expectMainThread("BarBackground.init");
  const base::Rect b = bounds();
  content_->setFrame(b);
  content_->setAutoresizingMask(kFill);
  if (!hasGlass()) {
    auto effect = std::make_shared<ui::VisualEffectView>(b);
    effect->setAutoresizingMask(kFill);
    effect->material = ui::VisualEffectView::Material::sidebar;
    effect->blendingMode = ui::VisualEffectView::BlendingMode::behindWindow;
    effect->state = ui::VisualEffectView::State::active;
    // The origin is at the bottom, so in a bar 60 high the line fills y 59 to 60; the mask keeps
    // it there when the height changes.
    auto line = std::make_shared<ui::Box>(base::Rect{0, b.height() - 1, b.width(), 1});
    line->boxType = ui::Box::BoxType::separator;
    line->setAutoresizingMask(kTopLine);
    auto dim = base::makeMainThreadShared<DimFill>(b);
    dim->setAutoresizingMask(kFill);
    // The order is back to front: the dimming lies over the material, the content over both, and
    // the line on top of all.
    addSubview(effect);
    addSubview(dim);
    addSubview(content_);
    addSubview(line);
    return;
  }
  glass_ = base::makeMainThreadShared<BarGlass>(b);
  glass_->cornerRadius = 0;
  glass_->setAutoresizingMask(kFill);
  glass_->setContentView(content_);
  addSubview(glass_);
}

void BarBackground::setIsIsland(bool island) {
  const bool changed = island != isIsland_;
  isIsland_ = island;
  if (!changed || !glass_) return;
  // The content is let go by its old holder before the new one takes it. Its new holder gets the
  // current bounds first, because a view outside the hierarchy does not follow resizing: the glass
  // may have been out while the bar changed size.
  if (island) {
    glass_->setContentView(nullptr);
    glass_->removeFromSuperview();
    content_->setFrame(bounds());
    addSubview(content_);
  } else {
    content_->removeFromSuperview();
    glass_->setFrame(bounds());
    glass_->setContentView(content_);
    addSubview(glass_);
  }
}

void BarBackground::setGlassKind(GlassKind kind) {
  glassKind_ = kind;
  // Also reaches a glass that the island style has taken out, so it comes back with the right
  // kind.
  if (glass_) glass_->setGlassKind(kind);
}

void BarBackground::setGlassBlur(std::optional<double> blur) {
  glassBlur_ = blur;
  if (glass_) glass_->setBlurRadius(blur);
}

}  // namespace strandle
