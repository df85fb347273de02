#pragma once
// Watches the front app's focused window for filling its screen and lifts
// windows that reach behind the bar. For now it only carries what the
// application controller connects: the bar-height provider for the lifts
// and the callback for a front window that fills or leaves its screen.

#include <functional>
#include <optional>

#include "base/geometry.h"

namespace strandle {

class FullScreenWatcher {
 public:
  FullScreenWatcher();
  FullScreenWatcher(const FullScreenWatcher&) = delete;
  FullScreenWatcher& operator=(const FullScreenWatcher&) = delete;

  // The bar height windows are lifted clear of; none: no lifts.
  std::function<std::optional<double>()> barHeight;
  // The screen frame of the front window, and whether it now fills it.
  std::function<void(const base::Rect& frame, bool fills)> onResize;

  // Lifts the windows that reach into the bar area of `screen`; nothing yet.
  void liftWindows(const base::Rect& /*screen*/) {}
};

}  // namespace strandle
