#pragma once
// STAND-IN. The window model needs four things of the window-server layer
// that are not built yet: the process id of an app that reports none (by
// its executable path), the closed-window check (off-screen titled windows
// that their app's Accessibility window list no longer holds), and, from
// one pass over the full window list, the processes with windows, the
// displays of their on- and off-screen windows and the screens taken by
// full screen, plus the display of each app's front window. They are
// written here at their least (no closed-check cache, Accessibility read
// directly) so that the model can be built; the real ones replace this file.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/geometry.h"
#include "platform/workspace.h"
#include "system/full_screen_state.h"
#include "system/window_presence.h"

namespace strandle {

struct LostPIDs {
  // The app's own pid when above 0; else the process running its
  // executable (a table of every process by path, rebuilt at most every
  // 2.0 s); else -1. Any thread.
  static std::int32_t pid(const platform::RunningApplication& app);
};

struct WindowChecks {
  struct Presence {
    std::set<std::int32_t> pids;  // owners of counted windows
    std::map<std::int32_t, std::set<std::uint32_t>> onScreenDisplays;
    std::map<std::int32_t, std::set<std::uint32_t>> otherDisplays;
    FullScreenState fullScreen;
  };

  // The list without its off-screen titled windows that `known` does not
  // hold and that their app no longer lists. Unchanged without `known` or
  // without Accessibility. Any thread.
  static std::vector<WindowInfo> dropClosedWindows(
      const std::vector<WindowInfo>& windows, const std::optional<std::set<std::uint32_t>>& known);
  // A window counts when it is on screen, titled, or in `spaceWindows`.
  // Main thread.
  static Presence fullScreenState(const std::vector<WindowInfo>& windows,
                                  const std::set<std::int32_t>& pids,
                                  const std::set<std::uint32_t>& spaceWindows);
  // pid → display of its front-most window that lies on a display. Main thread.
  static std::map<std::int32_t, std::uint32_t> displaysOfApps(
      const std::vector<WindowInfo>& onScreen, const std::set<std::int32_t>& pids);
  // Within 1 point in x, y, width and height.
  static bool framesMatch(const base::Rect& a, const base::Rect& b);
};

}  // namespace strandle
