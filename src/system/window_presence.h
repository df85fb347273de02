#pragma once
// Which windows the window server lists: every window of every Space
// (options 16, the full list) or the windows on screen now (options 17,
// front to back), each as a WindowInfo, leaving out what is not an app's
// ordinary window (other layers, fully transparent, smaller than 60 × 40 pt,
// or lacking an owner or bounds); and the fast list of bare window numbers
// through the looked-up `CGWindowListCreate`. Callable from any thread.
//
// The Accessibility side of windows sits here too (window_presence_ax.cpp):
// an app's own window list with titles, frames and minimised state, finding
// the element of a known window (also on another Space, by remote token),
// raising windows, and the closed-window check with its per-process cache.
// And, from one pass over the full list (full_screen_state.cpp), the
// processes with windows, the displays of their windows and the screens taken
// by full screen; those read the screens and run on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "dock/display.h"
#include "platform/accessibility.h"
#include "platform/plist.h"
#include "platform/screens.h"
#include "system/full_screen_state.h"

namespace strandle {

// One window as the window server lists it.
struct WindowInfo {
  std::uint32_t id = 0;  // 0 when the entry has none
  std::int32_t pid = 0;
  base::Rect bounds;  // global display coordinates, y down
  bool isOnScreen = false;
  std::string title;  // empty when none or withheld
  // Exact: a frame moved by half a point or a new title is a change.
  friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// One window of another app as the program knows it.
struct AppWindow {
  std::uint32_t id = 0;
  // Absent for a window known only from the window server's list.
  std::optional<platform::AXElement> element;
  std::int32_t pid = 0;
  std::string title;
  bool isMinimized = false;
  base::Rect frame{0, 0, 0, 0};  // from Accessibility, global coordinates (y down)
  bool isOnOtherSpace = false;
  friend bool operator==(const AppWindow&, const AppWindow&) = default;
};

struct WindowPresence {
  static constexpr std::uint32_t kFullList = 16;      // kCGWindowListExcludeDesktopElements
  static constexpr std::uint32_t kOnScreenList = 17;  // … | kCGWindowListOptionOnScreenOnly

  using WindowListCreate =
      std::function<std::optional<std::vector<std::uintptr_t>>(std::uint32_t, std::uint32_t)>;

  static std::vector<WindowInfo> windowList(std::uint32_t options);
  // `CGWindowListCreate` (options, relative window) → window numbers; absent
  // when the name cannot be found.
  static std::optional<WindowListCreate> windowListCreate();

  // --- Accessibility ---

  // One closed-window check of one process.
  struct ClosedCheck {
    std::set<std::uint32_t> hidden;  // the candidates that needed checking
    std::set<std::uint32_t> listed;  // what the app's own window list held
    double time = 0;                 // uptime seconds
  };
  static constexpr double kClosedCheckAge = 30.0;
  // The Accessibility messaging time-out the program sets for itself at launch.
  static constexpr float kMessagingTimeout = 0.5f;
  static constexpr double kTokenSearch = 0.25;

  // The app's standard windows and dialogs in its own order. Empty for a pid
  // of 0 or below or without Accessibility; nothing when the app did not
  // answer the window-list question in time. `timeout` bounds each question
  // to the app; without one the program's own time-out applies.
  static std::optional<std::vector<AppWindow>> appWindows(std::int32_t pid,
                                                          std::optional<float> timeout = {});
  // "AXPosition" and "AXSize" as one rectangle.
  static std::optional<base::Rect> frame(const platform::AXElement& element);
  // Window number → element, for every window the app lists.
  static std::map<std::uint32_t, platform::AXElement> windowsByID(std::int32_t pid);
  // Raises each listed window its app reports, in order.
  static void raise(const std::vector<WindowInfo>& windows);
  // The window with its element, searching the app's list and then remote
  // tokens for 0.25 s; nothing when none is found.
  static std::optional<AppWindow> resolve(const AppWindow& window);
  // The list without the off-screen titled windows that `known` does not
  // place and that their app no longer reports. An app that does not answer
  // keeps its windows.
  static std::vector<WindowInfo> dropClosedWindows(
      std::vector<WindowInfo> windows, const std::optional<std::set<std::uint32_t>>& known);
  // The same with the Space map's windows as a test; none without a map.
  static std::vector<WindowInfo> dropClosedWindows(
      std::vector<WindowInfo> windows, const std::function<bool(std::uint32_t)>* isKnown);
  // The cache of the closed-window check (a copy).
  static std::map<std::int32_t, ClosedCheck> closedChecks();

  // --- Full screen and displays (main thread) ---

  struct Presence {
    std::set<std::int32_t> pids;  // owners of considered windows
    std::map<std::int32_t, std::set<std::uint32_t>> onScreenDisplays;
    std::map<std::int32_t, std::set<std::uint32_t>> otherDisplays;
    FullScreenState fullScreen;
  };
  // A window is considered when it is on screen, titled, or in `spaceWindows`.
  static Presence fullScreenState(const std::vector<WindowInfo>& windows,
                                  const std::set<std::int32_t>& pids,
                                  const std::set<std::uint32_t>& spaceWindows);
  // (pid, display) pairs in ascending order, each once: the displays of
  // many apps without a set per app.
  using PidDisplays = std::vector<std::pair<std::int32_t, std::uint32_t>>;
  // The same as `Presence` in sorted lists.
  struct PresenceLists {
    std::vector<std::int32_t> pids;
    PidDisplays onScreenDisplays;
    PidDisplays otherDisplays;
    FullScreenState fullScreen;
  };
  // The same from what the caller read already this tick: the screens, the
  // displays (`Display::all` of those screens) and the display identifiers
  // whose current Space is full screen; `pids` is sorted, and
  // `isSpaceWindow` stands for the set.
  static PresenceLists presenceLists(const std::vector<WindowInfo>& windows,
                                     const std::vector<std::int32_t>& pids,
                                     const std::function<bool(std::uint32_t)>& isSpaceWindow,
                                     const std::vector<platform::Screen>& screens,
                                     const std::vector<Display>& displays,
                                     const std::set<std::string>& fullScreenIdentifiers);
  // The display identifiers (UUID or "Main") whose current Space is full screen.
  static std::set<std::string> fullScreenDisplayIdentifiers();
  // The same from a description `CGSCopyManagedDisplaySpaces` gave.
  static std::set<std::string> fullScreenDisplayIdentifiers(
      const platform::PlistValue& description);
  // pid → display of its front-most window that lies on a display.
  static std::map<std::int32_t, std::uint32_t> displaysOfApps(
      const std::vector<WindowInfo>& onScreen, const std::set<std::int32_t>& pids);
  // The same on displays read already, for sorted `pids`, as pairs in pid order.
  static PidDisplays displaysOfApps(const std::vector<WindowInfo>& onScreen,
                                    const std::vector<std::int32_t>& pids,
                                    const std::vector<Display>& displays);
  // Within 1 point in minimum x, minimum y, width and height.
  static bool framesMatch(const base::Rect& a, const base::Rect& b);
};

}  // namespace strandle
