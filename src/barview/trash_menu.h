#pragma once
// The Trash tile's menu: "Open" (the Trash folder in the Finder) and "Empty
// Trash", built anew for each right click on the main thread.

#include "platform/menus.h"

namespace strandle {

class DockStore;

platform::Menu trashMenu(DockStore& store);

}  // namespace strandle
