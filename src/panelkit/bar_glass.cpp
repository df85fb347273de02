#include "panelkit/bar_glass.h"

#include <algorithm>
#include <memory>

#include "base/dispatch.h"
#include "base/main_thread.h"

namespace strandle {

namespace {

void collectBackdrops(const std::shared_ptr<ui::Layer>& layer,
                      std::vector<std::shared_ptr<ui::Layer>>& out) {
  if (layer->name == BarGlass::kBackdropLayerClass) out.push_back(layer);
  for (const auto& sublayer : layer->sublayers()) collectBackdrops(sublayer, out);
}

std::optional<double> number(const std::optional<ui::AnimValue>& value) {
  if (!value) return std::nullopt;
  if (const double* n = std::get_if<double>(&*value)) return *n;
  return std::nullopt;
}

}  // namespace

BarGlass::BarGlass(base::Rect frame) : ui::GlassEffectView(frame) {
  expectMainThread("BarGlass.init");
}

void BarGlass::setGlassKind(std::optional<GlassKind> kind) {
  const std::optional<GlassKind> old = kind_;
  kind_ = kind;
  if (!kind || kind == old) return;
  style = *kind == GlassKind::regular ? Style::regular : Style::clear;
  applyBlur();
}

void BarGlass::setBlurRadius(std::optional<double> radius) {
  const bool changed = radius != blurRadius_;
  blurRadius_ = radius;
  if (changed) applyBlur();
}

void BarGlass::applyBlur() {
  if (!layer()) return;
  std::vector<std::shared_ptr<ui::Layer>> backdrops;
  collectBackdrops(layer(), backdrops);
  for (const auto& backdrop : backdrops) {
    // The radius the layer had when the glass first touched it stays on the
    // layer, so it outlives any content view that brought the layer.
    const std::optional<ui::AnimValue> remembered = backdrop->value(kOwnRadiusKey);
    const std::optional<double> system =
        remembered ? number(remembered) : number(backdrop->value(kBlurKeyPath));
    if (!system) continue;
    if (!remembered) backdrop->setValue(kOwnRadiusKey, *system);
    // The look's blur as it is stored; the renderer holds it to what it draws.
    const double target = blurRadius_.value_or(*system);
    if (number(backdrop->value(kBlurKeyPath)) == target) continue;
    backdrop->setValue(kBlurKeyPath, target);
  }
}

ui::NativeView* BarGlass::hitTest(base::Point pointInSuperview) {
  expectMainThread("BarGlass.hitTest");
  if (passesClicks) return nullptr;
  return ui::GlassEffectView::hitTest(pointInSuperview);
}

void BarGlass::layout() {
  expectMainThread("BarGlass.layout");
  ui::GlassEffectView::layout();
  applyBlur();
}

void BarGlass::viewDidChangeEffectiveAppearance() {
  expectMainThread("BarGlass.viewDidChangeEffectiveAppearance");
  ui::GlassEffectView::viewDidChangeEffectiveAppearance();
  // The system has just put its own radius back; the look's goes on again
  // once the change is through. A glass that is gone by then is let be.
  const std::weak_ptr<ui::NativeView> weak = weak_from_this();
  base::DispatchQueue::main().async([weak] {
    if (const auto self = weak.lock()) static_cast<BarGlass&>(*self).applyBlur();
  });
}

}  // namespace strandle
