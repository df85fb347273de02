#pragma once
// Follows the system Dock's own slides. The Dock stays on screen as a strip
// under the bars and slides out of view and back (under full-screen Spaces,
// for example); this watcher polls the frame of the Dock's tile list through
// Accessibility on a serial queue of its own, every 50 ms and every 8 ms while
// a switch timeline is open or the list moved in the last 0.3 s, and tells
// the bar controller on the main thread the moment the list starts to slide
// down or up on a display. Every movement goes to the Space-switch log under
// "dock". Once started it polls for the life of the process.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/dispatch.h"
#include "base/geometry.h"
#include "base/weak.h"
#include "platform/accessibility.h"

namespace strandle {

class DockSlideWatcher {
 public:
  static constexpr const char* kQueueLabel = "com.tarnell.Morvane.DockSlideWatcher";
  static constexpr double kSlowInterval = 0.050, kSlowLeeway = 0.005;
  static constexpr double kFastInterval = 0.008, kFastLeeway = 0.001;
  // A change smaller than this is no move.
  static constexpr double kMinMove = 0.5;
  // Moves closer than this in one direction belong to one slide.
  static constexpr double kSlideGap = 0.15;
  // How long the fast rate lasts after a move, and how long the list must be
  // still before its position counts as its resting place.
  static constexpr double kFastFor = 0.3;
  static constexpr float kDockTimeout = 0.05f;

  // Called on the main thread when a slide starts: down is true when the
  // list's top edge moved down the screen, with the display it slid on.
  using SlideCallback = std::function<void(bool down, std::uint32_t display)>;

  DockSlideWatcher();
  ~DockSlideWatcher();
  DockSlideWatcher(const DockSlideWatcher&) = delete;
  DockSlideWatcher& operator=(const DockSlideWatcher&) = delete;

  // Set before `start`.
  SlideCallback onSlide;

  // Returns at once; the timer is made on the watcher's queue.
  void start();

  // The timer's handler and its steps (on the queue).
  void tick();
  void poll(double now);

  // For tests and the log.
  bool isFast() const { return isFast_; }
  const std::optional<base::Rect>& frame() const { return frame_; }
  const std::optional<double>& rest() const { return rest_; }
  const base::DispatchQueue& queue() const { return queue_; }
  std::string describe(const base::Rect& frame) const;

 private:
  void startTimer();
  std::optional<platform::AXElement> findDockList() const;
  std::optional<std::uint32_t> display(const base::Rect& frame) const;
  // The bottom edge of the list's display, or of the list itself.
  double bottom(const base::Rect& frame) const;

  base::DispatchQueue queue_;
  std::unique_ptr<base::DispatchSourceTimer> timer_;
  bool isFast_ = false;
  std::optional<platform::AXElement> list_;
  std::optional<base::Rect> frame_;
  double lastMove_ = 0;
  std::optional<bool> lastDown_;
  std::optional<double> rest_;
  base::WeakPtrFactory<DockSlideWatcher> weakFactory_{this};
};

}  // namespace strandle
