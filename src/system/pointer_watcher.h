#pragma once
// Knows which display the pointer is on. With two or more screens it keeps a
// global and a local monitor of pointer moves and drags and follows the
// pointer from screen to screen; with one screen there is nothing to decide
// and it installs no monitor at all. `display` keeps its last value while the
// pointer is on no screen. Main thread only; it lives as long as the program.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "base/weak.h"
#include "platform/events.h"

namespace strandle {

class PointerWatcher {
 public:
  // Mouse moved, left, right and other mouse dragged.
  static constexpr platform::EventMask kMask = 0x80000E0;

  PointerWatcher();
  // Lets go of the fields only: the screen registration and the monitors
  // stay, and their handlers find no watcher.
  ~PointerWatcher();
  PointerWatcher(const PointerWatcher&) = delete;
  PointerWatcher& operator=(const PointerWatcher&) = delete;

  // The display number under the pointer, as last seen; observers hear only
  // real changes.
  base::Observable<std::optional<std::uint32_t>> display;
  // Called after `display` took a new value.
  std::function<void()> onDisplayChange;
  // The monitors while installed, the global one first.
  const std::vector<std::unique_ptr<platform::EventMonitor>>& monitors() const { return monitors_; }

  // The screen-parameters handler.
  void screensChanged();

 private:
  void updateMonitors();
  void update();

  std::vector<std::unique_ptr<platform::EventMonitor>> monitors_;
  base::Subscription screensObserver_;
  base::WeakPtrFactory<PointerWatcher> weakFactory_{this};
};

}  // namespace strandle
