#pragma once
// The Mac's material views, as far as the program uses them: a visual-effect
// view (material, blending mode, state, and a mask image whose cap insets keep
// its corners), a glass view (style, corner radius, a content view that fills
// it) and a box (separator lines and plain fills). The views draw their
// translucent fills; what lies behind the window shows through them blurred
// (ui/backdrop.h), by the glass's backdrop radius or the materials' own, and
// a glass blurs what its window drew before it too (content declared before
// it, when declarative content places it).

#include <memory>
#include <optional>
#include <vector>

#include "ui/backdrop.h"
#include "ui/bitmap.h"
#include "ui/native_view.h"

namespace ui {

struct CapInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  static CapInsets all(double v) { return {v, v, v, v}; }
  friend bool operator==(const CapInsets&, const CapInsets&) = default;
};

class VisualEffectView : public NativeView {
 public:
  // Raw values as the Mac numbers them.
  enum class Material {
    titlebar = 3,
    selection = 4,
    menu = 5,
    popover = 6,
    sidebar = 7,
    headerView = 10,
    sheet = 11,
    windowBackground = 12,
    hudWindow = 13,
    fullScreenUI = 15,
    toolTip = 17,
    contentBackground = 18,
    underWindowBackground = 21,
    underPageBackground = 22
  };
  enum class BlendingMode { behindWindow = 0, withinWindow = 1 };
  enum class State { followsWindowActiveState = 0, active = 1, inactive = 2 };

  using NativeView::NativeView;
  std::string kind() const override { return "NSVisualEffectView"; }

  Material material = Material::windowBackground;
  BlendingMode blendingMode = BlendingMode::behindWindow;
  State state = State::followsWindowActiveState;
  // Stretched over the view, keeping the cap insets unstretched; the view
  // draws only where the mask is opaque.
  void setMaskImage(Bitmap image, CapInsets capInsets);
  const Bitmap& maskImage() const { return mask_; }
  const CapInsets& maskCapInsets() const { return caps_; }

  void draw(cairo_t* cr) const override;

 private:
  void drawMasked(cairo_t* cr, Color c) const;
  Bitmap mask_;
  CapInsets caps_;
  // The masked fill as last drawn, in device pixels, for the look it was
  // drawn for (its size, material, mask and place on the device's grid).
  struct Kept {
    std::vector<double> look;
    Bitmap pixels;
    base::Point offset;  // its top left, from the device origin of the bounds at whole pixels
    Bitmap mask;         // the mask it was drawn with (held, so it stays its own)
  };
  mutable Kept kept_;
};

// Like the Mac's glass, it keeps a backdrop sublayer (named as that layer's
// class, "CABackdropLayer") whose "glassBackground" filter holds the blur
// radius of what shows through; the program may override that radius, and
// the system gives it its own radius again whenever the appearance changes.
class GlassEffectView : public NativeView {
 public:
  enum class Style { regular = 0, clear = 1 };
  // The blur radius the system gives its glass.
  static constexpr double kSystemBlurRadius = 10;
  // The class of the backdrop layer, and the key path of its radius.
  static constexpr const char* kBackdropLayerClass = "CABackdropLayer";
  static constexpr const char* kBlurRadiusKeyPath = "filters.glassBackground.inputBlurRadius";

  explicit GlassEffectView(base::Rect frame = {});
  std::string kind() const override { return "NSGlassEffectView"; }
  // " style=regular" or " style=clear".
  void describe(std::string& line) const override;

  Style style = Style::regular;
  double cornerRadius = 0;
  std::optional<Color> tintColor;
  // The view shown on the glass; it fills the glass and follows its size.
  void setContentView(std::shared_ptr<NativeView> view);
  const std::shared_ptr<NativeView>& contentView() const { return content_; }
  void setFrame(base::Rect frame) override;

  // What the window drew before the glass shows through it blurred, by its
  // backdrop radius, wherever the glass is drawn: at its place among
  // declarative content too.
  void draw(cairo_t* cr) const override;
  double radiusBlurredBeneath() const override;
  // The radius its backdrop layer holds, when it has one.
  std::optional<double> backdropRadius() const;

  // The system's radius goes back on its backdrop layer.
  void viewDidChangeEffectiveAppearance() override;

 private:
  std::shared_ptr<NativeView> content_;
  // The blur of what lay beneath it last made (a redraw of part of the
  // window puts it down again).
  mutable KeptBlur keptBlur_;
};

class Box : public NativeView {
 public:
  enum class BoxType { primary = 0, separator = 2, custom = 4 };

  using NativeView::NativeView;
  std::string kind() const override { return "NSBox"; }

  BoxType boxType = BoxType::primary;
  Color fillColor = Color::clear();
  Color borderColor = Color::separator();
  double borderWidth = 0;
  double cornerRadius = 0;

  void draw(cairo_t* cr) const override;
};

// A stretchable mask: a (2r + 1)-point rounded rectangle with cap insets r.
Bitmap roundedMaskBitmap(double radius, double scale = 2);

}  // namespace ui
