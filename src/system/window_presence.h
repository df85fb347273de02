#pragma once
// Which windows the window server lists: every window of every Space
// (options 16, the full list) or the windows on screen now (options 17,
// front to back), each as a WindowInfo, leaving out what is not an app's
// ordinary window (other layers, fully transparent, smaller than 60 × 40 pt,
// or lacking an owner or bounds); and the fast list of bare window numbers
// through the looked-up `CGWindowListCreate`. Callable from any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"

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

struct WindowPresence {
  static constexpr std::uint32_t kFullList = 16;      // kCGWindowListExcludeDesktopElements
  static constexpr std::uint32_t kOnScreenList = 17;  // … | kCGWindowListOptionOnScreenOnly

  using WindowListCreate =
      std::function<std::optional<std::vector<std::uintptr_t>>(std::uint32_t, std::uint32_t)>;

  static std::vector<WindowInfo> windowList(std::uint32_t options);
  // `CGWindowListCreate` (options, relative window) → window numbers; absent
  // when the name cannot be found.
  static std::optional<WindowListCreate> windowListCreate();
};

}  // namespace strandle
