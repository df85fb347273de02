#include "panelkit/bar_glass.h"

#include <algorithm>
#include <string_view>

#include "base/main_thread.h"

namespace strandle {

namespace {

// Layers here name their filter radius "inputRadius"; the glass's backdrop
// filter is the one called "glassBackground".
constexpr std::string_view kLayerRadiusPath = "filters.glassBackground.inputRadius";

void collectBackdrops(const std::shared_ptr<ui::Layer>& layer,
                      std::vector<std::shared_ptr<ui::Layer>>& out) {
  if (layer->name == BarGlass::kBackdropLayerClass) out.push_back(layer);
  for (const auto& sublayer : layer->sublayers()) collectBackdrops(sublayer, out);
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
  // Backdrops of content views that were replaced are gone: so are their radii.
  std::erase_if(ownRadius_, [](const auto& entry) { return entry.first.expired(); });
  for (const auto& backdrop : backdrops) {
    std::optional<double> system;
    if (auto own = ownRadius_.find(backdrop); own != ownRadius_.end()) {
      system = own->second;
    } else if (auto value = backdrop->value(kLayerRadiusPath)) {
      if (const double* radius = std::get_if<double>(&*value)) system = *radius;
    }
    if (!system) continue;
    ownRadius_.try_emplace(backdrop, *system);
    // The look's blur as it is stored, held to what a screen can show: past
    // the largest screen's side what lies behind only repeats its edges.
    const double target = std::min(blurRadius_.value_or(*system), kLargestBlurRadius);
    const auto current = backdrop->value(kLayerRadiusPath);
    if (current && std::get_if<double>(&*current) && std::get<double>(*current) == target) continue;
    backdrop->setValue(kLayerRadiusPath, target);
  }
}

ui::NativeView* BarGlass::hitTest(base::Point pointInSuperview) {
  if (passesClicks) return nullptr;
  return ui::GlassEffectView::hitTest(pointInSuperview);
}

void BarGlass::layout() {
  ui::GlassEffectView::layout();
  applyBlur();
}

}  // namespace strandle
