#pragma once
// The program's windows: borderless, non-activating panels (and the odd
// titled window) with a level, a collection behaviour, a frame in screen
// coordinates (bottom-left origin, y up), alpha, shadow, mouse-event and key
// flags, and a content view. A window reports itself to the window server
// through the installed platform's own-window registry when it is made, when
// it is ordered in or out and when its state changes; without an installed
// platform (unit tests) it works on its own.
//
// The window server hands pointer events to a window in screen coordinates:
// it routes them to tracking areas (every exit of one pointer move before
// any enter) and, by hit testing, to the view under the pointer.
//
// Whoever owns a window decides when it goes; a screen change closes the
// bars' windows and makes them again at any run-loop turn. So what keeps a
// window it does not own across a turn (the window under a drag) holds it
// through `weak()`, and may ask to hear when it closes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/weak.h"
#include "platform/own_windows.h"
#include "ui/backing_store.h"
#include "ui/color.h"
#include "ui/native_view.h"
#include "ui/view.h"

namespace ui {

class HostingView;

namespace StyleMask {
inline constexpr unsigned borderless = 0;
inline constexpr unsigned titled = 1;
inline constexpr unsigned closable = 2;
inline constexpr unsigned miniaturizable = 4;
inline constexpr unsigned resizable = 8;
inline constexpr unsigned nonactivatingPanel = 128;
}  // namespace StyleMask

namespace CollectionBehavior {
inline constexpr std::uint64_t canJoinAllSpaces = 1;
inline constexpr std::uint64_t moveToActiveSpace = 2;
inline constexpr std::uint64_t managed = 4;
inline constexpr std::uint64_t transient = 8;
inline constexpr std::uint64_t stationary = 16;
inline constexpr std::uint64_t participatesInCycle = 32;
inline constexpr std::uint64_t ignoresCycle = 64;
inline constexpr std::uint64_t fullScreenPrimary = 128;
inline constexpr std::uint64_t fullScreenAuxiliary = 256;
}  // namespace CollectionBehavior

class Window : public platform::OwnWindow {
 public:
  // A titled window's title bar, across the top of its frame above the content.
  static constexpr double kTitleBarHeight = 28;
  // The frame that holds `contentRect` (a titled window's adds its title bar).
  static base::Rect frameRectFor(base::Rect contentRect, unsigned styleMask);

  // `kind` is what the program calls the window ("bar", "settings", ...);
  // `contentRect` is where its content lies on screen.
  explicit Window(std::string kind, unsigned styleMask = StyleMask::nonactivatingPanel,
                  base::Rect contentRect = {});
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& kind() const { return kind_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  unsigned styleMask() const { return styleMask_; }
  // The window server's number; 0 while no platform is installed.
  int windowNumber() const { return number_; }

  base::Rect frame() const { return frame_; }
  void setFrame(base::Rect frame, bool display = true);
  int level() const { return level_; }
  void setLevel(int level);
  std::uint64_t collectionBehavior() const { return collectionBehavior_; }
  void setCollectionBehavior(std::uint64_t behavior);
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);
  bool hasShadow() const { return hasShadow_; }
  void setHasShadow(bool shadow);
  void invalidateShadow() { ++shadowInvalidations_; }
  int shadowInvalidations() const { return shadowInvalidations_; }
  bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
  void setIgnoresMouseEvents(bool ignores);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  // What fills the window under its content, in the appearance it draws in;
  // the appearance's window background colour unless set.
  Color backgroundColor() const { return backgroundColor_.resolve(effectiveColorScheme()); }
  void setBackgroundColor(Color c) { backgroundColor_ = DynamicColor::same(c); }
  void setBackgroundColor(DynamicColor c) { backgroundColor_ = c; }
  // The appearance the window draws in (its frame, its background): its
  // content view's, else the application's.
  ColorScheme effectiveColorScheme() const;
  int animationBehavior() const { return animationBehavior_; }
  void setAnimationBehavior(int behavior) { animationBehavior_ = behavior; }
  bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
  void setHidesOnDeactivate(bool h) { hidesOnDeactivate_ = h; }
  bool isMovable() const { return movable_; }
  void setMovable(bool m) { movable_ = m; }

  // Borderless windows never become key or main unless a subclass says so.
  virtual bool canBecomeKeyWindow() const { return (styleMask_ & StyleMask::titled) != 0; }
  virtual bool canBecomeMainWindow() const { return (styleMask_ & StyleMask::titled) != 0; }

  const std::shared_ptr<NativeView>& contentView() const { return contentView_; }
  // A hosting view sizes the window to its content at once (see
  // `HostingView::sizingOptions`).
  void setContentView(std::shared_ptr<NativeView> view);
  // Gives the content `size`; the frame follows with its top edge kept.
  void setContentSize(base::Size size);
  // Where the content view lies in window space: the frame's size below the
  // title bar.
  base::Rect contentLayoutRect() const;
  bool isTitled() const { return (styleMask_ & StyleMask::titled) != 0; }
  // The title bar's close button in window space; none unless the window is
  // titled and closable.
  std::optional<base::Rect> closeButtonFrame() const;
  // What the close button does: tells `onClose`, then closes the window.
  void performClose();
  std::function<void()> onClose;
  // Closes the window for good: orders it out, then tells those observing
  // it (the window under a drag gives the drag its exit there).
  void close();
  [[nodiscard]] base::Subscription observeClose(std::function<void()> handler) {
    return closing_.observe(std::move(handler));
  }
  // A handle that empties when the window goes.
  base::WeakPtr<Window> weak() const { return weakFactory_.weak(); }

  // --- Ordering ---
  void orderFront();
  void orderFrontRegardless();
  void orderOut();
  // Above or below the window `relativeTo` (the whole level when absent), or out.
  void orderWindow(platform::WindowOrdering ordering, std::optional<int> relativeTo = std::nullopt);
  bool isVisible() const { return visible_; }

  // --- Coordinates ---
  base::Rect convertRectToScreen(const base::Rect& r) const {
    return r.offsetBy(frame_.minX(), frame_.minY());
  }
  base::Point convertPointFromScreen(base::Point p) const {
    return {p.x - frame_.minX(), p.y - frame_.minY()};
  }
  // Where the pointer was last seen, in window space.
  base::Point mouseLocationOutsideOfEventStream() const {
    return convertPointFromScreen(mouseLocation_);
  }

  // --- Events (screen coordinates) ---
  void mouseMoved(base::Point screen);
  // Delivers a press, with the modifier keys held, to the view under the
  // point. An inactive app's click reaches a view only if it accepts the
  // first mouse. False when nothing took it.
  bool mouseDown(base::Point screen, MouseButton button = MouseButton::left,
                 bool applicationIsActive = false, std::uint64_t modifierFlags = 0);
  void mouseUp(base::Point screen, MouseButton button = MouseButton::left);
  // A drag session took over the press: the pressed view hears no release.
  void pressTakenByDrag() { pressed_.reset(); }
  // The pointer moved with the left button down: the view that took the press hears it.
  void mouseDragged(base::Point screen);
  bool click(base::Point screen, bool applicationIsActive = false, std::uint64_t modifierFlags = 0);
  bool rightClick(base::Point screen, bool applicationIsActive = false);
  // A wheel turn over the point reaches the innermost view there (which
  // passes it on up when it does not scroll); false when no view is there.
  bool scrollWheel(base::Point screen, double deltaX, double deltaY);
  // Re-evaluates tracking areas at the last pointer location (after layout).
  void updateTrackingAreas();
  // Compares the tracking areas as they stand with the last pointer location.
  void checkTrackingAreas();
  // Counts the changes to where its views lie in window space: a view moved,
  // resized, hidden or shown, or joining or leaving the window. What keeps a
  // view's rectangle in window space checks it before using what it kept.
  std::uint64_t viewGeometryGeneration() const { return viewGeometryGeneration_; }
  void noteViewGeometryChange() { ++viewGeometryGeneration_; }

  // --- Drag and drop (screen coordinates), routed to the hosted view under
  // the point ---
  // What a drag starting at the point carries, if a view there offers one.
  std::optional<DragItem> dragItemAt(base::Point screen);
  // The hosted view that offers a drag at the point, what it carries, the
  // offering view's frame on screen and its picture.
  struct DragSource {
    std::shared_ptr<HostingView> view;
    DragItem item;
    base::Rect frame;  // screen coordinates
    Bitmap picture;    // the offering view drawn alone
  };
  std::optional<DragSource> dragSourceAt(base::Point screen);
  // The operation the view under the point would perform; nullopt when
  // nothing there takes the item. A view the drag leaves is told so.
  std::optional<DropOperation> draggingUpdated(base::Point screen, const DragItem& item);
  void draggingExited(const DragItem& item);
  bool performDragOperation(base::Point screen, const DragItem& item);

  // --- Finding views ---
  // The first visible view (declarative content included) whose
  // accessibility label or identifier equals `query`.
  std::optional<AccessibleElement> findAccessible(std::string_view query) const;

  // The view tree as text, one view a line.
  std::string layoutDump() const;

  // The picture it drew last, kept so that drawing again redraws only what
  // changed (renderWindow draws through it).
  BackingStore& backingStore() const { return *backingStore_; }

  // --- Window server ---
  platform::OwnWindowState ownWindowState() const override;
  // Keys reach the key window through `onKeyEquivalent` (none: not taken).
  bool performKeyEquivalent(std::uint16_t keyCode, std::uint64_t modifierFlags) override;
  std::function<bool(std::uint16_t keyCode, std::uint64_t modifierFlags)> onKeyEquivalent;

 private:
  friend void dispatchMouseMoved(const std::vector<Window*>& windows, base::Point screen);
  struct Crossing {
    // In the order they are told: exits, entries, then the exits of the
    // areas the pointer passed over during a drag.
    enum Kind { exit, enter, exitAfterEntering };
    NativeView* view;
    std::uint64_t area;
    Kind kind;
  };
  // `buttonHeld`: only the areas enabled during a drag may cross; the others
  // note what they miss, and hear it once no button is held.
  void collectCrossings(base::Point screen, bool buttonHeld, std::vector<Crossing>& out);
  void changed();

  std::string kind_;
  std::string title_;
  unsigned styleMask_;
  base::Rect frame_;
  int level_ = platform::WindowLevel::normal;
  std::uint64_t collectionBehavior_ = 0;
  double alpha_ = 1;
  bool hasShadow_ = true;
  int shadowInvalidations_ = 0;
  bool ignoresMouseEvents_ = false;
  bool opaque_ = true;
  DynamicColor backgroundColor_ = DynamicColor::windowBackground();
  int animationBehavior_ = 0;
  bool hidesOnDeactivate_ = false;
  bool movable_ = true;
  bool visible_ = false;
  std::shared_ptr<NativeView> contentView_;
  base::Point mouseLocation_{-1e9, -1e9};
  std::shared_ptr<NativeView> pressed_;
  std::weak_ptr<NativeView> dragTarget_;
  platform::OwnWindowRegistry* registry_ = nullptr;
  int number_ = 0;
  std::uint64_t viewGeometryGeneration_ = 1;
  std::unique_ptr<BackingStore> backingStore_ = std::make_unique<BackingStore>();
  base::Signal<> closing_;
  // Tells the window's views when the application's appearance changes.
  base::Subscription appearanceWatch_;
  base::WeakPtrFactory<Window> weakFactory_{this};
};

// Delivers one pointer move to several windows: every exit in any of them
// runs before any enter. While a mouse button is held only the areas made
// with TrackingOptions::enabledDuringMouseDrag hear it; the others keep
// their last state until a move with no button held, which brings each up
// to date with every crossing it missed: an area the pointer left during
// the drag and is back in hears the exit and the entry, one it passed over
// hears the entry and then the exit, after every other.
void dispatchMouseMoved(const std::vector<Window*>& windows, base::Point screen);

// NSApp.windows: every window of the program made and not yet released,
// in the order they were made, visible or not (main thread only).
const std::vector<Window*>& applicationWindows();

// The first match among `windows` (front to back), visible ones only.
std::optional<AccessibleElement> findAccessible(const std::vector<const Window*>& windows,
                                                std::string_view query);

}  // namespace ui
