#include "barview/favorites_drop_delegate.h"

#include "barview/drop_delegates.h"
#include "base/main_thread.h"
#include "base/task.h"
#include "files/favorites_drag.h"
#include "model/dock_store.h"
#include "platform/events.h"
#include "platform/platform.h"

namespace strandle {

namespace {

base::Point pointerNow() {
  return platform::Platform::current().events().mouseLocation();
}

void follow(DockStore& store, FavoritesDrag& drag) {
  if (drag.isActive) drag.propose(drag.update(pointerNow(), *store.favorites));
}

// Files of a drag of which nothing was known while it passed, put in at the
// place noted at the drop once the drag's providers have handed their
// locations over. The task holds the model until then.
base::Task<void> insertWhenLoaded(std::shared_ptr<DockStore> store,
                                  std::vector<platform::ItemProvider> providers,
                                  FavoriteTarget target) {
  const std::vector<FileURL> urls = co_await DockStore::fileURLs(std::move(providers));
  if (const auto items = store->favoriteItems(urls); !items.empty())
    store->insertFavorites(items, target);
}

}  // namespace

ui::DropDelegate FavoritesDropDelegate::delegate() const {
  DockStore* store = this->store;
  const std::shared_ptr<FavoritesDrag> drag = this->drag;
  return ui::DropDelegate{
      .validateDrop =
          [store](const ui::DropInfo& info) {
            // A favourite that left the bar while it was dragged is no
            // favourite drag, and an icon is told by the app it names.
            if (store->draggedFavorite()) return true;
            if (dragKind(*store, info.item) == DragKind::icon) return false;
            return info.item.hasType(droptype::kFileURL);
          },
      .dropEntered =
          [store, drag](const ui::DropInfo&) {
            expectMainThread("FavoritesDropDelegate.dropEntered");
            if (auto own = store->draggedFavorite())
              drag->begin({std::move(*own)}, true);
            else
              drag->begin(store->favoriteItems(store->draggedFileURLs()), false);
            follow(*store, *drag);
          },
      .dropUpdated =
          [store, drag](const ui::DropInfo&) {
            follow(*store, *drag);
            return std::optional(drag->isOwn ? ui::DropOperation::move : ui::DropOperation::copy);
          },
      .dropExited =
          [drag](const ui::DropInfo&) {
            drag->isActive = false;
            drag->propose(std::nullopt);
          },
      .performDrop =
          [store, drag](const ui::DropInfo& info) {
            expectMainThread("FavoritesDropDelegate.performDrop");
            const FavoriteTarget target = drag->target.get()
                                              ? *drag->target.get()
                                              : drag->update(pointerNow(), *store->favorites);
            if (drag->items->empty())
              base::runOnMain(insertWhenLoaded(store->shared_from_this(),
                                               info.itemProviders({droptype::kFileURL}), target));
            ui::withAnimation(FavoritesDrag::targetAnimation(), [&] {
              if (!drag->items->empty()) store->insertFavorites(*drag->items, target);
              drag->isActive = false;
              drag->propose(std::nullopt);
            });
            store->draggingFavoriteID.reset();
            return true;
          },
  };
}

}  // namespace strandle
