#include "barview/favorites_drop_delegate.h"

#include "barview/drop_delegates.h"
#include "base/main_thread.h"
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
            if (drag->items->empty()) {
              // Nothing was known of the drag while it passed: its own file
              // URLs go in at the place noted.
              std::vector<FileURL> urls;
              for (const auto& [type, data] : info.item.representations)
                if (type == droptype::kFileURL)
                  if (const auto url = FileURL::parse(data); url && url->isFileURL())
                    urls.push_back(*url);
              if (auto items = store->favoriteItems(urls); !items.empty())
                ui::withAnimation(FavoritesDrag::targetAnimation(),
                                  [&] { store->insertFavorites(items, target); });
            }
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
