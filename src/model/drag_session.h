#pragma once
// The record of one file drag over the bar. For now only `Way`: how the
// model brought an app forward (a click, or a drag resting on its tile), so
// that the drag can undo it. Plain values of the main thread.

#include <vector>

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
};

}  // namespace strandle
