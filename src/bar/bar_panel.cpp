/*
 * Sets up a bar's window in its constructor, at a level derived from the Dock's, and answers no
 * whenever it is asked to become key or main.
 */
#include "bar/bar_panel.h"

#include "base/main_thread.h"
#include "platform/platform.h"
#include "platform/window_server.h"

namespace strandle {

// Asks the window server when a platform is installed and otherwise falls back to the constant, so
// a panel can be made without one.
int dockLevel() {
  if (platform::Platform::isInstalled())
    return platform::Platform::current().windowServer().windowLevelForKey(
        platform::windowlevelkey::kDock);
  return platform::WindowLevel::dock;
}

BarPanel::BarPanel() : ui::Window("bar", ui::StyleMask::nonactivatingPanel, base::Rect{}) {
  expectMainThread("BarPanel.init");
  setLevel(dockLevel() + 1);
  setCollectionBehavior(kCollectionBehavior);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
  setHasShadow(false);
  setMovable(false);
  setHidesOnDeactivate(false);
  setAnimationBehavior(kAnimationBehaviorNone);
}

bool BarPanel::canBecomeKeyWindow() const {
  expectMainThread("BarPanel.canBecomeKeyWindow");
  return false;
}

bool BarPanel::canBecomeMainWindow() const {
  expectMainThread("BarPanel.canBecomeMainWindow");
  return false;
}

}  // namespace strandle
