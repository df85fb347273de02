/*
 * Finds the strip under each screen's visible frame by comparing bottom edges, and leaves out
 * screens without one.
 */
#include "dock/dock_geometry.h"

#include "base/main_thread.h"
#include "platform/platform.h"

namespace strandle {

std::vector<DockBand> DockGeometry::bands() {
  return bands(platform::Platform::current().screens().screens());
}

std::vector<DockBand> DockGeometry::bands(const std::vector<platform::Screen>& screens) {
  std::vector<DockBand> out;
  for (const platform::Screen& screen : screens) {
    expectMainThread("DockGeometry.bands");
    // A frame starting at 0 with its visible part starting at 70 gives a strip 70 high.
    const double h = screen.visibleFrame.minY() - screen.frame.minY();
    if (h > 0)
      out.push_back({screen, {screen.frame.minX(), screen.frame.minY(), screen.frame.width(), h}});
  }
  return out;
}

}  // namespace strandle
