#pragma once
// Follows the front app's focused window (through the thread-side
// FocusedWindowWatcher) for two things. It tells the bars when that window
// comes to fill its screen or stops doing so (`onResize`). And since the bar
// is taller than the strip the system Dock keeps under it, windows sized to
// a screen's visible area end behind the bar: it shortens them so that they
// end on the bar's top edge, once they have rested for 0.3 s, and when a
// lifted window goes straight back to its filled frame (a second zoom) it
// returns the window to where it was before. The bar controller asks it to
// lift every window of a screen when a bar slides in. Windows of apps whose
// bundle identifier starts with "com.adobe." are never lifted.
//
// Main thread only. Window frames are the window server's (y down), screen
// frames AppKit's (y up); `flipped` converts either way.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "base/dispatch.h"
#include "base/geometry.h"
#include "base/observable.h"
#include "base/weak.h"
#include "system/focused_window_watcher.h"

namespace platform {
struct Screen;
}

namespace strandle {

class FullScreenWatcher {
 public:
  // One window this watcher lifted.
  struct Lift {
    base::Rect filled;                 // the frame reaching into the bar area
    base::Rect raised;                 // the frame it was lifted to
    std::optional<base::Rect> before;  // its earlier resting frame, when clear of the bar
  };
  struct Still {
    std::uint32_t window = 0;
    base::Rect frame;
  };

  static constexpr double kRestDelay = 0.3;
  static constexpr double kReturnDelay = 0.2;
  static constexpr std::size_t kMaxLifts = 51;
  static constexpr double kMenuBarRoom = 60;
  static constexpr double kMinRemaining = 100;
  static constexpr const char* kNeverLifted = "com.adobe.";

  FullScreenWatcher();
  ~FullScreenWatcher();
  FullScreenWatcher(const FullScreenWatcher&) = delete;
  FullScreenWatcher& operator=(const FullScreenWatcher&) = delete;

  // The screen frame of the front window after each resize, and whether the
  // window now fills it.
  std::function<void(const base::Rect& screen, bool fills)> onResize;
  // The bar height windows are lifted clear of; nothing: no lifts.
  std::function<std::optional<double>()> barHeight = [] { return std::optional<double>(); };

  // Lifts every window on `screen` (an NSScreen frame) that reaches into the
  // bar area.
  void liftWindows(const base::Rect& screen);

  // The workspace's activation handler.
  void frontmostChanged();

  // The thread watcher's reports.
  void focusedWindowChanged(std::uint32_t window, const base::Rect& frame);
  void focusedWindowResized(std::uint32_t window, const base::Rect& frame, bool isFullScreen);

  // The lift check, 0.3 s after the window came to rest.
  void checkLift(const base::Rect& frame, std::uint32_t window);
  // The frame that ends on the bar's top, for a window ending on the Dock strip.
  std::optional<base::Rect> raisedFrame(const base::Rect& frame) const;
  static base::Rect flipped(const base::Rect& rect);
  static std::optional<platform::Screen> screen(const base::Rect& containing);

  const std::map<std::uint32_t, Lift>& lifts() const { return lifts_; }
  const std::optional<Still>& still() const { return still_; }
  bool hasPendingLift() const { return lift_.has_value() && !lift_->isCancelled(); }
  FocusedWindowWatcher& watcher() { return *watcher_; }

 private:
  void followFrontApp();
  void scheduleLiftCheck(const base::Rect& frame, std::uint32_t window);
  void cancelLift();

  std::optional<base::DispatchWorkItem> lift_;
  std::map<std::uint32_t, Lift> lifts_;
  std::optional<Still> still_;
  std::unique_ptr<FocusedWindowWatcher> watcher_;
  base::Subscription workspaceObserver_;
  base::WeakPtrFactory<FullScreenWatcher> weakFactory_{this};
};

}  // namespace strandle
