#pragma once
// The record of one file drag over the bar, recognised by the drag
// pasteboard's change count: the windows on screen when it began, the apps
// it brought forward (and how, so that they can be put back when the drag
// rests on another tile), the raised apps whose window stacking is still to
// be restored, and its latest rest and finishing tasks. `Way` is also what
// a click's activation answers. Held by the model; main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/geometry.h"
#include "base/task.h"
#include "platform/workspace.h"
#include "system/window_presence.h"

namespace strandle {

struct DragSession {
  struct Way {
    enum class Kind { unminimized, unhidden, raised };
    Kind kind = Kind::raised;
    // For `unminimized`: the windows that were un-minimised.
    std::vector<AppWindow> windows;
    friend bool operator==(const Way&, const Way&) = default;
  };
  struct Shown {
    platform::RunningApplicationRef app;
    base::Rect iconRect;
    Way way;
  };

  // The drag pasteboard's change count when the record began.
  std::int64_t drag = 0;
  // The windows on screen, front to back, read once as the record began.
  base::TaskHandle<std::vector<WindowInfo>> stack;
  // Apps brought forward during this drag, by process id.
  std::map<std::int32_t, Shown> shown;
  // Raised apps the drag has left whose stacking is still to be restored.
  std::set<std::int32_t> wentBack;
  std::optional<base::TaskHandle<void>> rest;
  std::optional<base::TaskHandle<void>> finish;
};

}  // namespace strandle
