// Drags that concern the favourites: dropped files made into favourite
// items, the drag pasteboard's file URLs, a favourite dragged out of the row
// and recognised when it comes back over a bar.

#include <set>

#include "base/main_thread.h"
#include "model/dock_store.h"
#include "platform/pasteboards.h"
#include "platform/platform.h"

namespace strandle {

std::vector<FavoriteItem> DockStore::favoriteItems(const std::vector<FileURL>& urls) const {
  expectMainThread("DockStore.favoriteItems");
  std::vector<FavoriteItem> items;
  std::set<std::string> paths;
  for (const FileURL& url : urls) {
    FavoriteItem item = FavoriteItem::fromURL(url);
    // A file that is a favourite already moves with its settings.
    if (auto existing = FavoriteTile::item(item.id(), *favorites)) item = std::move(*existing);
    if (paths.insert(item.id()).second) items.push_back(std::move(item));
  }
  return items;
}

std::vector<FileURL> DockStore::draggedFileURLs() const {
  expectMainThread("DockStore.draggedFileURLs");
  std::vector<FileURL> urls;
  auto& drag = platform::Platform::current().pasteboards().named(platform::kDragPasteboard);
  for (const platform::PasteboardItem& item : drag.items()) {
    const auto data = item.find(platform::pbtype::kFileURL);
    if (data == item.end()) continue;
    const auto url = FileURL::parse(std::string(data->second.begin(), data->second.end()));
    if (url && url->isFileURL()) urls.push_back(*url);
  }
  return urls;
}

ui::DragItem DockStore::favoriteItemProvider(const FavoriteItem& item) {
  const std::string path = item.id();
  draggingFavoriteID = path;
  return ui::DragItem::withData({{"public.utf8-plain-text", path}, {kFavoriteType, path}});
}

std::optional<FavoriteItem> DockStore::draggedFavorite() const {
  if (!draggingFavoriteID) return std::nullopt;
  const auto types =
      platform::Platform::current().pasteboards().named(platform::kDragPasteboard).types();
  if (std::find(types.begin(), types.end(), kFavoriteType) == types.end()) return std::nullopt;
  return FavoriteTile::item(*draggingFavoriteID, *favorites);
}

}  // namespace strandle
