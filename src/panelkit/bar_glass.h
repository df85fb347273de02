#pragma once
// The bar's glass, on macOS 26 and later: the system's glass effect view with
// the kind and blur radius of the look. A forced blur radius is written onto
// every backdrop layer inside the glass after each layout pass and after each
// appearance change (which gives the glass the system's radius again);
// clearing it puts back the radius each layer had when the glass first
// touched it, which the layer keeps. The bar content's islands and the
// settings preview use the same glass, made to let clicks through. Main
// thread only: its users make it with `base::makeMainThreadShared`, so that
// it is released on the main thread wherever its last reference goes.

#include <memory>
#include <optional>

#include "stores/bar_look.h"
#include "ui/effect_views.h"

namespace strandle {

class BarGlass : public ui::GlassEffectView {
 public:
  // The class of the layers that blur what lies behind the glass, the key
  // path of their radius, and the key under which each keeps its own.
  static constexpr const char* kBackdropLayerClass = ui::GlassEffectView::kBackdropLayerClass;
  static constexpr const char* kBlurKeyPath = ui::GlassEffectView::kBlurRadiusKeyPath;
  static constexpr const char* kOwnRadiusKey = "morvaneOwnBlurRadius";

  explicit BarGlass(base::Rect frame = {});

  // When true the glass and everything in it let every click through.
  bool passesClicks = false;

  std::string kind() const override { return "BarGlass"; }
  // The glass kind; sets the glass style. (`kind` names the view class here.)
  const std::optional<GlassKind>& glassKind() const { return kind_; }
  void setGlassKind(std::optional<GlassKind> kind);
  const std::optional<double>& blurRadius() const { return blurRadius_; }
  void setBlurRadius(std::optional<double> radius);

  // Forces `blurRadius` (or each layer's own radius) on the backdrop layers.
  void applyBlur();

  ui::NativeView* hitTest(base::Point pointInSuperview) override;
  void layout() override;
  // Re-applies the blur on the main queue, after the system's own radius
  // went back on.
  void viewDidChangeEffectiveAppearance() override;

 private:
  std::optional<GlassKind> kind_;
  std::optional<double> blurRadius_;
};

}  // namespace strandle
