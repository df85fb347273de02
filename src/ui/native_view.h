#pragma once
// The view tree of a window, as the Mac's view classes shape it: a view has
// a frame in its superview's space, bounds, a hidden flag, subviews, an
// autoresizing mask, and a layer (every view here is layer-backed; the
// layer's presentation is what the renderer draws). Views answer hit tests
// (overridable), may take the first click of an inactive app, keep tracking
// areas that report the pointer entering and leaving, and learn when they
// move into or out of a window.
//
// Coordinates are y-up unless `isFlipped()` says y-down (hosting views are
// flipped, like the declarative content they hold).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "ui/accessibility_traits.h"
#include "ui/color.h"
#include "ui/layer.h"

namespace ui {

class Window;
class NativeView;

enum class MouseButton { left, right };

struct MouseEvent {
  base::Point locationInWindow;  // window space (y up)
  MouseButton button = MouseButton::left;
  int clickCount = 1;
  std::uint64_t modifierFlags = 0;  // as platform::Event carries them
};

// A turn of the scroll wheel (or a two-finger swipe), with the Mac's
// deltas: a positive deltaY moves the content down, towards its top.
struct ScrollWheelEvent {
  base::Point locationInWindow;  // window space (y up)
  double deltaX = 0, deltaY = 0;
};

// Autoresizing mask bits, as the Mac numbers them.
namespace Autoresizing {
inline constexpr unsigned none = 0;
inline constexpr unsigned minXMargin = 1;
inline constexpr unsigned widthSizable = 2;
inline constexpr unsigned maxXMargin = 4;
inline constexpr unsigned minYMargin = 8;
inline constexpr unsigned heightSizable = 16;
inline constexpr unsigned maxYMargin = 32;
}  // namespace Autoresizing

// Tracking-area options, as the Mac numbers them.
namespace TrackingOptions {
inline constexpr unsigned mouseEnteredAndExited = 0x01;
inline constexpr unsigned mouseMoved = 0x02;
inline constexpr unsigned activeAlways = 0x80;
inline constexpr unsigned assumeInside = 0x100;
inline constexpr unsigned inVisibleRect = 0x200;
// Without it an area hears nothing while a mouse button is held; when the
// buttons are let go it catches up with the pointer, hearing each crossing
// it missed.
inline constexpr unsigned enabledDuringMouseDrag = 0x400;
}  // namespace TrackingOptions

// A view found by its accessibility label or identifier.
struct AccessibleElement {
  std::string kind;
  std::string label;
  std::string identifier;
  base::Rect screenFrame;
  bool isSelected = false;  // carries the selected trait
  AccessibilityTraits traits{};
  // For a slider: its range, and the ends of its travel `inset` inside
  // either side of the frame.
  struct ValueTrack {
    double lower = 0, upper = 1, inset = 0;
    // The screen point of `value` on a slider whose frame is `screenFrame`.
    base::Point pointFor(double value, const base::Rect& screenFrame) const {
      const double travel = screenFrame.width() - 2 * inset;
      const double t = upper > lower ? (value - lower) / (upper - lower) : 0;
      return {screenFrame.minX() + inset + t * travel, screenFrame.midY()};
    }
  };
  std::optional<ValueTrack> track{};
  base::Point center() const { return screenFrame.mid(); }
};

struct TrackingArea {
  std::uint64_t id = 0;
  base::Rect rect;  // view space; ignored with inVisibleRect
  unsigned options = 0;
  bool inside = false;  // as last reported
  // While it sits out a drag: where the pointer stood at the drag's last
  // move (none before the first), and whether the pointer crossed its edge
  // since it last reported.
  std::optional<bool> insideDuringDrag;
  bool crossedDuringDrag = false;
};

class NativeView : public std::enable_shared_from_this<NativeView>, public LayerDelegate {
 public:
  explicit NativeView(base::Rect frame = {});
  ~NativeView() override;
  NativeView(const NativeView&) = delete;
  NativeView& operator=(const NativeView&) = delete;

  // What the layout dump calls this view.
  virtual std::string kind() const { return "NSView"; }
  // What the layout dump adds after the view's frame: the settings that
  // tell one view of its kind from another, each as " name=value".
  virtual void describe(std::string& line) const { (void)line; }

  // --- Geometry ---
  base::Rect frame() const { return frame_; }
  virtual void setFrame(base::Rect frame);
  void setFrameOrigin(base::Point origin) { setFrame({origin, frame_.size}); }
  base::Rect bounds() const { return {0, 0, frame_.size.width, frame_.size.height}; }
  virtual bool isFlipped() const { return false; }
  // The appearance the view draws in: the application's (light without a
  // platform). Views that draw themselves pick their colours by it.
  virtual ColorScheme effectiveColorScheme() const;
  // The application's appearance (light without a platform).
  static ColorScheme applicationColorScheme();
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  // The part of its superview's space it shows in, as a clip view shows its
  // document's subviews only within its bounds: a view that declarative
  // content places inside a scroll view shows within that scroll view's
  // visible area (its hosting view sets it); none: not clipped there. What
  // it draws, the backdrop it blurs, its hit tests and its visible rect keep
  // within it.
  const std::optional<base::Rect>& clipInSuperview() const { return clip_; }
  void setClipInSuperview(std::optional<base::Rect> clip);
  // Whether that clip hides the point (in the superview's space).
  bool isClippedAt(base::Point pointInSuperview) const {
    return clip_ && !clip_->contains(pointInSuperview);
  }
  bool isHiddenOrHasHiddenAncestor() const;
  double alphaValue() const { return layer_->opacity(); }
  void setAlphaValue(double a) { layer_->setOpacity(a); }

  // --- Tree ---
  void addSubview(std::shared_ptr<NativeView> view);
  enum class Place { above, below };
  void addSubview(std::shared_ptr<NativeView> view, Place place, const NativeView* relativeTo);
  void removeFromSuperview();
  const std::vector<std::shared_ptr<NativeView>>& subviews() const { return subviews_; }
  NativeView* superview() const { return superview_; }
  Window* window() const { return window_; }

  // --- Layer ---
  const std::shared_ptr<Layer>& layer() const { return layer_; }

  // --- Layout ---
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  // Runs layout() for this view and its subviews where needed.
  void layoutSubtreeIfNeeded();
  virtual void layout() {}
  virtual base::Size fittingSize() { return frame_.size; }

  // --- Coordinates ---
  base::Point convertToWindow(base::Point p) const;
  base::Rect convertToWindow(const base::Rect& r) const;
  base::Point convertFromWindow(base::Point p) const;
  base::Rect convertToScreen(const base::Rect& r) const;
  // The part of the bounds not clipped by superviews (nor by the clips
  // they show it in).
  base::Rect visibleRect() const;

  // --- Events ---
  // The deepest view under `pointInSuperview`, or null.
  virtual NativeView* hitTest(base::Point pointInSuperview);
  virtual bool acceptsFirstMouse(const MouseEvent&) const { return false; }
  virtual void mouseDown(const MouseEvent&) {}
  virtual void mouseUp(const MouseEvent&) {}
  // The pointer moved with the left button down after this view took the press.
  virtual void mouseDragged(const MouseEvent&) {}
  virtual void rightMouseDown(const MouseEvent&) {}
  virtual void mouseEntered(const MouseEvent&, const TrackingArea&) {}
  virtual void mouseExited(const MouseEvent&, const TrackingArea&) {}
  // The view under the pointer hears the wheel first; by default it passes
  // it on to its superview (scroll_view.cpp).
  virtual void scrollWheel(const ScrollWheelEvent& e);

  // --- Tracking areas ---
  std::uint64_t addTrackingArea(base::Rect rect, unsigned options);
  void removeTrackingArea(std::uint64_t id);
  void removeAllTrackingAreas();
  const std::vector<TrackingArea>& trackingAreas() const { return trackingAreas_; }
  std::vector<TrackingArea>& mutableTrackingAreas() { return trackingAreas_; }
  virtual void updateTrackingAreas() {}
  // The rectangle a tracking area covers now, in window space.
  base::Rect trackingRectInWindow(const TrackingArea& area) const;

  // --- Window membership ---
  virtual void viewWillMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void viewDidMoveToWindow() {}

  // --- Appearance ---
  // The application's appearance changed: every view of a window hears it
  // at once, outside any layout pass (views here take the application's).
  virtual void viewDidChangeEffectiveAppearance() {}

  // --- Accessibility ---
  std::string accessibilityLabel;
  std::string accessibilityIdentifier;

  // --- Drawing (own content, in view space) ---
  virtual void draw(cairo_t*) const {}
  // The largest blur radius by which this view or a visible subview blurs
  // what was drawn before it in its window's picture (a glass); 0 when
  // drawing them reads nothing of what lies beneath.
  virtual double radiusBlurredBeneath() const;
  void drawLayer(const Layer& layer, cairo_t* cr) const override;

  // Finds a visible element of this view's own content (hosting views search
  // their declarative tree) by label or identifier; its frame in view space.
  virtual bool findAccessibleContent(std::string_view query, AccessibleElement& out) const {
    (void)query, (void)out;
    return false;
  }

  // The layout dump of this view's own content (hosting views add their
  // declarative tree), each line prefixed by `indent`.
  virtual void dumpContent(std::string& out, int indent) const { (void)out, (void)indent; }

 protected:
  // Called when this view's size changed, to resize autoresizing subviews.
  void resizeSubviews(base::Size oldSize);
  // A view that laid itself out outside layoutSubtreeIfNeeded says so, so
  // the next display cycle does not lay it out again.
  void clearNeedsLayout() { needsLayout_ = false; }

 private:
  friend class Window;
  void setWindow(Window* window);
  void syncLayer();

  base::Rect frame_;
  bool hidden_ = false;
  std::optional<base::Rect> clip_;
  unsigned autoresizingMask_ = Autoresizing::none;
  bool needsLayout_ = true;
  std::shared_ptr<Layer> layer_;
  std::vector<std::shared_ptr<NativeView>> subviews_;
  NativeView* superview_ = nullptr;
  Window* window_ = nullptr;
  std::vector<TrackingArea> trackingAreas_;
  std::uint64_t nextTracking_ = 1;
};

}  // namespace ui
