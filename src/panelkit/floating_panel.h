#pragma once
// The window every tool opens in above the bar: a borderless, non-activating
// panel two levels above the system Dock (one above the bars), on every Space
// and beside full-screen windows, out of the window cycle, that never becomes
// key or main. It hosts declarative content in a view that takes the first
// click, fits itself to that content, and stands centred 8 points above the
// tile rectangle it was presented at, kept 8 points inside its screen's
// sides. From macOS 26 on it stands on the system's glass; before, or when
// large, on the frosted popover material with rounded corners from a mask.
//
// Owners make it once, show it with present(at:) and hide it with orderOut();
// content that changes size while shown is refitted at once, above the same
// tile.

#include <functional>
#include <memory>
#include <string>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/weak.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace strandle {

// The hosting view that acts on the first click into a panel of an inactive
// application, rather than only bringing the window forward.
using FirstClickHostingView = ui::FirstClickHostingView;

// The level of the panels that float above the bars: the Dock's window level + 2.
int floatingPanelLevel();

// A stretchable mask of rounded corners for a frosted-material view: a
// (2r + 1)-point square filled as a rounded rectangle of radius r, with cap
// insets r on every edge, stretched in the middle.
struct RoundedMask {
  enum class ResizingMode { stretch = 0, tile = 1 };
  ui::Bitmap image;
  base::Size size;
  ui::CapInsets capInsets;
  ResizingMode resizingMode = ResizingMode::stretch;

  // Makes it the mask of `view`.
  void apply(ui::VisualEffectView& view) const { view.setMaskImage(image, capInsets); }
};
RoundedMask roundedMask(double radius);

class FloatingPanel : public ui::Window {
 public:
  // All Spaces, stationary, ignores cycle, full-screen auxiliary.
  static constexpr std::uint64_t kCollectionBehavior = 337;
  // No zoom or fade when ordered in or out.
  static constexpr int kAnimationBehaviorNone = 2;
  // The panel's bottom edge above the tile's top, and its least distance
  // from the screen's left and right edges.
  static constexpr double kGap = 8;
  static constexpr double kLargeCornerRadius = 22;
  static constexpr double kCornerRadius = 12;
  // The glass corners are half the height, up to this.
  static constexpr double kGlassCornerLimit = 22;

  // `kind` names the panel in the window list ("clipboard", "stack", ...);
  // `large` (the settings) keeps the frosted material on every system.
  FloatingPanel(std::string kind, ui::View rootView, bool large = false);
  // Content whose body is evaluated again after hosting().invalidate().
  FloatingPanel(std::string kind, std::function<ui::View()> body, bool large = false);
  ~FloatingPanel() override;

  bool canBecomeKeyWindow() const override;
  bool canBecomeMainWindow() const override;

  FirstClickHostingView& hosting() const { return *hosting_; }
  // The tile rectangle (screen coordinates) of the last present(at:); zero before.
  base::Rect anchor() const { return anchor_; }

  // Shows the panel above `anchor` without activating the program, and fits
  // it once more after this turn of the run loop, when late content has
  // settled.
  void present(base::Rect anchor);
  // Fits the panel to its content above the anchor, inside the visible
  // frame of the anchor's screen (or the main screen's) vertically too.
  void position();
  // A rectangle of the content (origin top left, y down) in screen
  // coordinates (y up), for menus opened over a view of the panel.
  base::Rect screenRect(base::Rect inContent) const;

  // Told when the screens changed and the shown panel's anchor lies on none
  // of them any more; owners close their panel. Without it the panel is
  // placed again on the main screen. A shown panel whose anchor survived is
  // placed again on its screen.
  std::function<void()> onScreenLost;

 private:
  void screensChanged();

  FloatingPanel(std::string kind, std::shared_ptr<FirstClickHostingView> hosting, bool large);

  std::shared_ptr<FirstClickHostingView> hosting_;
  base::Rect anchor_{};
  base::Subscription screensObserver_;
  base::WeakPtrFactory<FloatingPanel> weakFactory_{this};
};

}  // namespace strandle
