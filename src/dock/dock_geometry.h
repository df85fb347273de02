#pragma once
// The strip that the system Dock reserves at the bottom of a screen: the
// part of the screen below its visible frame. A Dock that hides itself, or
// sits on a side, reserves none. The bars stand on the screens that have a
// strip, and the Dock fitting measures it.

#include <vector>

#include "base/geometry.h"
#include "platform/screens.h"

namespace strandle {

struct DockBand {
  platform::Screen screen;
  // Screen coordinates: the screen's left and bottom edges, its width and the
  // strip's height.
  base::Rect frame;
};

struct DockGeometry {
  // The strips of all screens, in the screen list's order.
  static std::vector<DockBand> bands();
  // The strips of the given screens.
  static std::vector<DockBand> bands(const std::vector<platform::Screen>& screens);
};

}  // namespace strandle
