#pragma once
// The central model of the bar: the pinned apps, the running apps with their
// windows per display and Space, the background apps and the Trash. For now
// it holds what the application shell and the bars use of it: the pinned
// list read from the system Dock, its pending write, the bars' frames, the
// window-read holds and the full-screen report.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/task.h"
#include "system/full_screen_state.h"

namespace strandle {

class WindowAnimator;

class DockStore {
 public:
  // Reads the system Dock's pinned apps before it returns.
  explicit DockStore(WindowAnimator& animator);
  DockStore(const DockStore&) = delete;
  DockStore& operator=(const DockStore&) = delete;

  // The frames of the bar panels, in bar order (screen coordinates).
  std::vector<base::Rect> barFrames;
  // The bundle identifiers of the pinned apps, in the bar's order.
  std::vector<std::string> pinnedIDs;
  // The pending write of a changed pinned list into the Dock's preferences.
  std::optional<base::TaskHandle<void>> pinnedWrite;

  // While true, window reads are held: a read asked for only sets `hasHeldRead`.
  bool isSwitchingSpaces = false;
  bool hasHeldRead = false;
  void requestWindowRead(bool rebuild);

  // Told when the full-screen state found by a window read changed.
  std::function<void(const FullScreenState&)> onFullScreenChange;

  // Ends the drag state of the bar's tiles.
  void endDrag();

 private:
  WindowAnimator& animator_;
};

}  // namespace strandle
