/*
 * Lays click handlers over a view that build a fresh menu each time and run it at the mouse, and
 * fills in the Trash tile's menu. The handlers hold their own copy of the trigger, so the trigger
 * itself may be a temporary.
 */
#include "barview/menu_trigger.h"

#include "files/trash_service.h"
#include "model/dock_store.h"
#include "panelkit/menu_action.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/workspace.h"

namespace strandle {

void MenuTrigger::open() const {
  if (!makeMenu) return;
  const auto menu = makeMenu();
  if (!menu) return;
  auto& mac = platform::Platform::current();
  // Both early returns come before this call, so a listener hears nothing of a menu that was not
  // made.
  if (isOpen) isOpen(true);
  mac.menus().popUp(*menu, {mac.events().mouseLocation(), std::nullopt});
  if (isOpen) isOpen(false);
}

ui::View MenuTrigger::over(ui::View content) const {
  const MenuTrigger trigger = *this;
  ui::View view = content.onRightClick([trigger] { trigger.open(); });
  if (opensOnLeftClick) view = view.onTapGesture([trigger] { trigger.open(); });
  return view;
}

platform::Menu trashMenu(DockStore& store) {
  platform::Menu menu;
  menu.items.push_back(MenuAction::item(
      "Open", [] { platform::Platform::current().workspace().openURL(TrashService::trashURL()); }));
  menu.items.push_back(platform::MenuItem::separator());
  // The handler holds the store by reference, so the store must outlive the menu.
  platform::MenuItem empty = MenuAction::item("Empty Trash", [&store] {
    TrashService::emptyTrash();
    store.updateTrashState();
  });
  // Taken when the menu is made: a Trash emptied elsewhere meanwhile still
  // shows the item enabled.
  empty.enabled = !store.isTrashEmpty.get();
  menu.items.push_back(std::move(empty));
  return menu;
}

std::optional<platform::Menu> appMenu(const DockItem& /*item*/, DockStore& /*store*/) {
  return std::nullopt;
}

}  // namespace strandle
