#include "barview/trash_menu.h"

#include "files/trash_service.h"
#include "model/dock_store.h"
#include "panelkit/menu_action.h"
#include "platform/platform.h"
#include "platform/workspace.h"

namespace strandle {

platform::Menu trashMenu(DockStore& store) {
  platform::Menu menu;
  menu.items.push_back(MenuAction::item(
      "Open", [] { platform::Platform::current().workspace().openURL(TrashService::trashURL()); }));
  menu.items.push_back(platform::MenuItem::separator());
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

}  // namespace strandle
