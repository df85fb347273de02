// What the bars' app tiles ask of the model: opening a pinned app, toggling
// a running one, the front-group test of the running dot, and the payload of
// a tile's drag. Hover preparation and drag rests have nothing to do until
// the window pictures and the file-drag session exist.

#include <algorithm>

#include "app/main_thread.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "system/lost_pids.h"

namespace strandle {

void DockStore::open(const DockItem& item, base::Rect frame) {
  expectMainThread("DockStore.open");
  if (item.app) item.app->unhide();
  if (!item.url) return;
  if (!item.app) markLaunching(item.id);
  const bool hasGroupTile =
      std::any_of(windowAppGroups->begin(), windowAppGroups->end(), [&](const DisplayGroup& g) {
        return std::any_of(g.items.begin(), g.items.end(),
                           [&](const DockItem& i) { return i.id == item.id; });
      });
  if (!hasGroupTile) {
    std::erase_if(openedFromPinned, [&](const auto& entry) { return entry.first == item.id; });
    openedFromPinned.insert(openedFromPinned.begin(), {item.id, frame});
  }
  platform::Platform::current().workspace().openApplication(*item.url, {}, nullptr);
}

void DockStore::click(const DockItem& item, const DisplayGroup* group, base::Rect /*frame*/) {
  expectMainThread("DockStore.click");
  if (!item.app) return;
  const auto front = platform::Platform::current().workspace().frontmostApplication();
  const bool isFront = front && LostPIDs::pid(*front) == LostPIDs::pid(*item.app);
  if (isFront && !item.app->isHidden() && (!group || isFrontGroup(item, *group))) {
    item.app->hide();
    return;
  }
  item.app->unhide();
  item.app->activate(true);
}

bool DockStore::isFrontGroup(const DockItem& item, const DisplayGroup& group) const {
  if (!item.app) return false;
  const std::int32_t pid = LostPIDs::pid(*item.app);
  if (group.display)
    if (auto d = frontDisplays->find(pid); d != frontDisplays->end() && d->second != *group.display)
      return false;
  if (!group.slot.space) return true;
  const auto front = frontSpaces->find(pid);
  if (front == frontSpaces->end() || front->second == *group.slot.space) return true;
  const DisplayGroup* first = nullptr;
  for (const DisplayGroup& g : *windowAppGroups) {
    if (g.slot.display != group.slot.display) continue;
    if (std::none_of(g.items.begin(), g.items.end(),
                     [&](const DockItem& i) { return i.id == item.id; }))
      continue;
    if (g.slot.space == front->second) return false;
    if (!first) first = &g;
  }
  return first && first->id() == group.id();
}

void DockStore::prepareHover(const DockItem& /*item*/, const DisplayGroup* /*group*/) {}

void DockStore::dragHover(const DockItem& /*item*/, const DisplayGroup* /*group*/,
                          base::Rect /*frame*/) {}

void DockStore::endDrag() {
  if (spaceDropTarget.get()) spaceDropTarget.set(std::nullopt);
  if (spaceDropRefused.get()) spaceDropRefused.set(std::nullopt);
  draggingFavoriteID.reset();
}

ui::DragItem DockStore::iconItemProvider(const DockItem& item, const DisplayGroup* group) const {
  const std::string text = item.id + "\n" + (group ? group->id() : std::string());
  return ui::DragItem{{{"com.tarnell.morvane.icon", text}, {"public.utf8-plain-text", text}}};
}

}  // namespace strandle
