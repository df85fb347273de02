#pragma once
// Watches the front app's focused window from a thread of its own,
// "FullScreenWatcher", and moves other apps' windows smoothly. Accessibility
// calls into another app can block for its whole messaging time-out, so all
// of them run on that thread: its run loop carries the Accessibility
// observer of the watched app ("AXFocusedWindowChanged" on the app,
// "AXWindowResized" on its focused window) and the 60 Hz timers of the
// window moves. The main thread only queues blocks onto that run loop and
// hears the reports (`onFocus`, `onResize`) on the main queue.
//
// Frames are in the window server's global coordinates (origin at the top
// left of the main display, y down); "top" is the minimum y.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/run_loop.h"
#include "base/weak.h"

namespace strandle {

// One animated move of another app's window.
struct WindowMove {
  std::int32_t pid = 0;
  std::uint32_t id = 0;
  base::Rect from;  // where the window must be when the move starts
  base::Rect to;
  friend bool operator==(const WindowMove&, const WindowMove&) = default;
};

class FocusedWindowWatcher {
 public:
  static constexpr const char* kThreadName = "FullScreenWatcher";
  static constexpr double kStepInterval = 1.0 / 60;
  static constexpr double kMoveDuration = 0.15;
  static constexpr float kMoveTimeout = 0.1f;

  using ResizeCallback =
      std::function<void(std::uint32_t window, const base::Rect& frame, bool isFullScreen)>;
  using FocusCallback = std::function<void(std::uint32_t window, const base::Rect& frame)>;

  // Starts the thread and returns once its run loop exists.
  FocusedWindowWatcher();
  // Lets go of the fields only: the thread and its run loop stay, and a
  // window move in flight runs to its end.
  ~FocusedWindowWatcher();
  FocusedWindowWatcher(const FocusedWindowWatcher&) = delete;
  FocusedWindowWatcher& operator=(const FocusedWindowWatcher&) = delete;

  // Set once on the main thread right after creation; called on the main thread.
  ResizeCallback onResize;
  FocusCallback onFocus;

  // Main thread; each queues a block onto the watcher's run loop.
  // Stops watching, then watches the app's focused window when a pid is given.
  void watch(std::optional<std::int32_t> pid, const std::string& name);
  // Moves the watched window from `from` to `to` (nothing without one).
  void moveFocusedWindow(const base::Rect& to, const base::Rect& from);
  void moveWindows(const std::vector<WindowMove>& moves);

  std::optional<base::RunLoop> runLoop() const;

  // The thread-side state, touched only on the watcher's thread.
  struct Side;

 private:
  void perform(std::function<void(Side&)> block);

  std::shared_ptr<Side> side_;
  base::Thread thread_;
  base::WeakPtrFactory<FocusedWindowWatcher> weakFactory_{this};
};

}  // namespace strandle
