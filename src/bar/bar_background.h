#pragma once
// The content view of a bar panel: it holds the bar's content (the hosting
// view) and the material behind it. On macOS 26 and later that is a glass,
// which spans the bar and holds the content in the full-width style and is
// taken out in the island style (the bar content then draws a glass behind
// each island). Before macOS 26 a frosted sidebar material with a dimming fill
// and a hairline along the top edge stands in, always full width, and the
// look's style and glass settings change nothing. Main thread only: the bar
// controller makes the background, and the background its fill and glass, so
// that each is released on the main thread wherever its last reference goes.

#include <memory>
#include <optional>

#include "base/observable.h"
#include "stores/bar_look.h"
#include "ui/effect_views.h"
#include "ui/native_view.h"

namespace strandle {

class BarGlass;

// A fill in the window background colour at 80 % alpha, under the content
// before macOS 26; it follows the light and dark appearance.
class DimFill : public ui::NativeView {
 public:
  static constexpr double kAlpha = 0.8;
  explicit DimFill(base::Rect frame = {});
  std::string kind() const override { return "DimFill"; }
  // Resolves the colour in the application's appearance onto the layer.
  void updateLayer();

 private:
  base::Subscription appearanceWatch_;
};

class BarBackground : public ui::NativeView {
 public:
  static constexpr unsigned kFill =
      ui::Autoresizing::widthSizable | ui::Autoresizing::heightSizable;
  // A line along the top edge: as wide as the bar, flexible bottom margin.
  static constexpr unsigned kTopLine =
      ui::Autoresizing::widthSizable | ui::Autoresizing::minYMargin;

  BarBackground(base::Rect frame, std::shared_ptr<ui::NativeView> content);
  std::string kind() const override { return "BarBackground"; }

  bool isIsland() const { return isIsland_; }
  void setIsIsland(bool island);
  GlassKind glassKind() const { return glassKind_; }
  void setGlassKind(GlassKind kind);
  const std::optional<double>& glassBlur() const { return glassBlur_; }
  void setGlassBlur(std::optional<double> blur);

  const std::shared_ptr<ui::NativeView>& content() const { return content_; }
  // The glass on macOS 26 and later, also while the island style takes it out.
  const std::shared_ptr<BarGlass>& glass() const { return glass_; }

  // Whether this Mac draws the glass (macOS 26 and later).
  static bool hasGlass();

 private:
  bool isIsland_ = false;
  GlassKind glassKind_ = GlassKind::clear;
  std::optional<double> glassBlur_;
  std::shared_ptr<ui::NativeView> content_;
  std::shared_ptr<BarGlass> glass_;
};

}  // namespace strandle
