#include "barview/drop_delegates.h"

#include <algorithm>

#include "base/main_thread.h"
#include "base/task.h"
#include "base/weak.h"
#include "files/trash_service.h"
#include "model/dock_store.h"
#include "model/pinning.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "ui/animation.h"

namespace strandle {

namespace {

constexpr auto kForbidden = ui::DropOperation::cancel;

base::Point pointer() {
  return platform::Platform::current().events().mouseLocation();
}

bool isPinned(const DockStore& store, const std::string& id) {
  return std::find(store.pinnedIDs.begin(), store.pinnedIDs.end(), id) != store.pinnedIDs.end();
}

// The dropped files that are there to act on, read from what the drag put
// on the drag pasteboard, at once. The Trash reads them so, before it
// answers, rather than waiting for the drag's providers after taking the
// drop: a drop it cannot act on is refused (the picture flies back), not
// reported as done.
std::vector<FileURL> existingFiles(const ui::DragItem& item) {
  auto& files = platform::Platform::current().fileSystem();
  std::vector<FileURL> out;
  for (const auto& [type, data] : item.representations) {
    if (type != droptype::kFileURL) continue;
    auto url = FileURL::parse(data);
    if (!url || !url->isFileURL()) continue;
    if (files.fileExists(url->path()) || files.isVolume(url->path()))
      out.push_back(std::move(*url));
  }
  return out;
}

// Files dropped on an app tile, acted on once the drag's providers have
// handed their locations over. The task holds the model and its own copy of
// the delegate taken at the drop, so that later redraws of the tile (or the
// bar going away) change nothing of it.
base::Task<void> dropOnTile(AppDropDelegate delegate, std::shared_ptr<DockStore> store,
                            std::vector<platform::ItemProvider> providers) {
  const std::vector<FileURL> urls = co_await DockStore::fileURLs(std::move(providers));
  store->dropFiles(urls, delegate.item, delegate.pins);
}

// Files dropped on the bar's own area, likewise.
base::Task<void> dropOnBar(std::shared_ptr<DockStore> store,
                           std::vector<platform::ItemProvider> providers) {
  const std::vector<FileURL> urls = co_await DockStore::fileURLs(std::move(providers));
  store->dropFiles(urls, std::nullopt, true);
}

// An icon dropped on a desktop place (or a tile outside the pinned
// section): aims once more, then moves the windows to the desktop aimed at.
bool dropIconOnSpace(DockStore& store) {
  store.updateSpaceDropTarget(pointer());
  const std::optional<Slot> slot = store.spaceDropTarget.get();
  if (!slot) {
    store.isDragSource();
    return false;
  }
  store.spaceDropTarget.set(std::nullopt);
  return store.dropIcon(*slot);
}

base::Task<void> refreshTrashSoon(base::WeakPtr<DockStore> weak) {
  co_await base::sleep(base::Seconds(0.5));
  if (DockStore* store = weak.get()) store->updateTrashState();
}

// The favourite whose path the model noted when its drag began, while it
// is still among the favourites.
bool isDraggedFavorite(const DockStore& store) {
  if (!store.draggingFavoriteID) return false;
  for (const FavoriteTile& tile : *store.favorites)
    for (const FavoriteItem& item : tile.items)
      if (item.id() == *store.draggingFavoriteID) return true;
  return false;
}

}  // namespace

DragKind dragKind(DockStore& store, const ui::DragItem& item) {
  if (item.hasType(droptype::kFavorite) && isDraggedFavorite(store)) return DragKind::favorite;
  if (item.hasType(droptype::kFileURL)) return DragKind::file;
  if (store.dragPayload()) return DragKind::icon;
  return DragKind::file;
}

ui::DropDelegate AppDropDelegate::delegate() const {
  // One copy, shared by the delegate's closures.
  const auto self = std::make_shared<const AppDropDelegate>(*this);
  auto clear = [target = target, key = key] {
    if (target.get() == key) target.set(std::nullopt);
  };
  return ui::DropDelegate{
      .validateDrop =
          [store = store](const ui::DropInfo& info) {
            return dragKind(*store, info.item) != DragKind::favorite;
          },
      .dropEntered =
          [self](const ui::DropInfo& info) {
            expectMainThread("AppDropDelegate.dropEntered");
            DockStore& store = *self->store;
            if (dragKind(store, info.item) == DragKind::icon) {
              if (!self->pins) return store.updateSpaceDropTarget(pointer());
              const auto payload = store.dragPayload();
              if (!payload) return;
              ui::withAnimation(ui::Animation::easeOut(0.15),
                                [&] { store.movePinned(payload->id, self->item.id); });
              return;
            }
            if (self->target.get() != self->key) self->target.set(self->key);
            store.beginDragSession(self->item);
          },
      .dropUpdated = [self](const ui::DropInfo& info) -> std::optional<ui::DropOperation> {
        DockStore& store = *self->store;
        if (dragKind(store, info.item) == DragKind::icon) {
          if (self->pins) {
            // An app that cannot be pinned is refused, so its icon flies back.
            const auto payload = store.dragPayload();
            return payload && isPinnable(payload->id) ? ui::DropOperation::move : kForbidden;
          }
          store.updateSpaceDropTarget(pointer());
          return store.spaceDropTarget.get() ? ui::DropOperation::move : kForbidden;
        }
        return info.item.hasType(droptype::kFileURL) ? ui::DropOperation::copy : kForbidden;
      },
      .dropExited = [clear](const ui::DropInfo&) { clear(); },
      .performDrop =
          [self, clear](const ui::DropInfo& info) {
            expectMainThread("AppDropDelegate.performDrop");
            clear();
            DockStore& store = *self->store;
            if (dragKind(store, info.item) == DragKind::icon) {
              if (!self->pins) return dropIconOnSpace(store);
              // The reordering happened on the way in.
              const auto payload = store.dragPayload();
              store.isDragSource();
              return payload && isPinnable(payload->id);
            }
            // Taken at once; acted on when the providers answer.
            base::runOnMain(dropOnTile(*self, store.shared_from_this(),
                                       info.itemProviders({droptype::kFileURL})));
            return true;
          },
  };
}

ui::DropDelegate SpaceDropDelegate::delegate() const {
  DockStore* const store = this->store;
  const bool files = takesFiles;
  auto aim = [store](const ui::DropInfo&) { store->updateSpaceDropTarget(pointer()); };
  return ui::DropDelegate{
      .validateDrop =
          [store, files](const ui::DropInfo& info) {
            if (dragKind(*store, info.item) == DragKind::icon) return true;
            return files && info.item.hasType(droptype::kFileURL);
          },
      .dropEntered = aim,
      .dropUpdated = [store](const ui::DropInfo& info) -> std::optional<ui::DropOperation> {
        if (dragKind(*store, info.item) != DragKind::icon) return ui::DropOperation::copy;
        store->updateSpaceDropTarget(pointer());
        return store->spaceDropTarget.get() ? ui::DropOperation::move : kForbidden;
      },
      .dropExited = aim,
      .performDrop =
          [store](const ui::DropInfo& info) {
            expectMainThread("SpaceDropDelegate.performDrop");
            if (dragKind(*store, info.item) == DragKind::icon) return dropIconOnSpace(*store);
            base::runOnMain(
                dropOnBar(store->shared_from_this(), info.itemProviders({droptype::kFileURL})));
            return true;
          },
  };
}

bool TrashDropDelegate::takes(DockStore& store, const ui::DragItem& item) {
  switch (dragKind(store, item)) {
    case DragKind::icon: {
      const auto payload = store.dragPayload();
      // The Finder stays on the bar whatever its Dock list says.
      return payload && payload->id != DockStore::kFinder && isPinned(store, payload->id);
    }
    case DragKind::favorite:
      return true;
    case DragKind::file:
      return !existingFiles(item).empty();
  }
  return false;
}

ui::DropDelegate TrashDropDelegate::delegate() const {
  const TrashDropDelegate self = *this;
  return ui::DropDelegate{
      .dropEntered =
          [self](const ui::DropInfo& info) {
            const bool taken = takes(*self.store, info.item);
            if (self.isTargeted.get() != taken) self.isTargeted.set(taken);
          },
      .dropUpdated = [self](const ui::DropInfo& info) -> std::optional<ui::DropOperation> {
        return takes(*self.store, info.item) ? ui::DropOperation::move : kForbidden;
      },
      .dropExited = [self](const ui::DropInfo&) { self.isTargeted.set(false); },
      .performDrop =
          [self](const ui::DropInfo& info) {
            expectMainThread("TrashDropDelegate.performDrop");
            self.isTargeted.set(false);
            DockStore& store = *self.store;
            switch (dragKind(store, info.item)) {
              case DragKind::icon: {
                const auto payload = store.dragPayload();
                const bool pinned =
                    payload && payload->id != DockStore::kFinder && isPinned(store, payload->id);
                if (pinned) store.unpin(payload->id);
                store.isDragSource();
                return pinned;
              }
              case DragKind::favorite: {
                const std::string path = *store.draggingFavoriteID;
                ui::withAnimation(ui::Animation::spring(0.22, 0.85, 0),
                                  [&] { store.removeFavorite(path); });
                store.draggingFavoriteID.reset();
                return true;
              }
              case DragKind::file: {
                const std::vector<FileURL> urls = existingFiles(info.item);
                if (urls.empty()) return false;
                const bool done = TrashService::trashOrEject(urls);
                base::runOnMain(refreshTrashSoon(store.weak()));
                return done;
              }
            }
            return false;
          },
  };
}

}  // namespace strandle
