#pragma once
// The context menu of an app tile, built anew from the tile's item and the
// model each time it opens: the app's windows (those on Spaces nobody looks
// at too) to bring one forward, "Options" with "Keep in Dock" and "Show in
// Finder", then "Show" or "Hide", "Quit" and, under Option, "Force Quit";
// or "Open" for a pinned app that does not run. Main thread only.
//
// The handlers act on the app and windows of the moment the menu was built;
// one whose app has quit does nothing (its process id may name another
// process by now), one whose window has closed still brings its app forward.

#include "platform/menus.h"

namespace strandle {

class DockStore;
struct DockItem;

struct AppMenu {
  static platform::Menu show(const DockItem& item, DockStore& store);
};

}  // namespace strandle
