#pragma once
// Menus built on demand: `MenuTrigger` calls `makeMenu` on a right click over
// the view it is laid on (and on a left click when `opensOnLeftClick`) and
// pops the menu it returns up at the pointer, blocking until it closes; no
// menu opens when it returns none. `trashMenu` is the Trash tile's menu;
// `appMenu` the app tile's, which has no items yet.

#include <functional>
#include <optional>

#include "platform/menus.h"
#include "ui/view.h"

namespace strandle {

class DockStore;
struct DockItem;

struct MenuTrigger {
  bool opensOnLeftClick = false;
  bool opensBelow = false;
  bool opensAtPointer = false;
  // Told true while the menu is open and false once it closed.
  std::function<void(bool)> isOpen{};
  std::function<std::optional<platform::Menu>()> makeMenu{};

  // `content` with the trigger over it.
  ui::View over(ui::View content) const;
  // Builds and pops up the menu now.
  void open() const;
};

// "Open" (the Trash folder) and "Empty Trash".
platform::Menu trashMenu(DockStore& store);
// The context menu of an app tile; none until its items exist.
std::optional<platform::Menu> appMenu(const DockItem& item, DockStore& store);

}  // namespace strandle
