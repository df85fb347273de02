// The favourites in the model: loaded at start (taking over the older
// stored form once), changed only through the edits below, which store the
// row under "shelf" when it really changed, keep every folder's last stack
// settings in "folderStacks" and point the file watchers at the new items.

#include "base/main_thread.h"
#include "model/dock_store.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "stores/bar_settings.h"

namespace strandle {

namespace {

constexpr const char* kShelf = "shelf";
constexpr const char* kFolderStacks = "folderStacks";

// Keeps a stored value that does not read before it is replaced: under
// "<key>Unreadable", else "<key>Unreadable2", "<key>Unreadable3", … (the first
// key that is free), so that no earlier kept value is ever overwritten. A
// value that is kept already is not kept twice. The key used, or none.
std::optional<std::string> keepUnreadable(const platform::UserDefaults& defaults,
                                          const std::string& key) {
  const auto value = defaults.object(key);
  if (!value) return std::nullopt;
  for (int n = 1;; ++n) {
    const std::string aside = key + "Unreadable" + (n == 1 ? "" : std::to_string(n));
    const auto kept = defaults.object(aside);
    if (!kept) {
      defaults.set(aside, *value);
      return aside;
    }
    if (*kept == *value) return std::nullopt;
  }
}

std::vector<FavoriteTile> singleItemTiles(std::vector<FavoriteItem> items) {
  std::vector<FavoriteTile> tiles;
  for (FavoriteItem& item : items)
    tiles.push_back(FavoriteTile{FavoriteTile::newID(), {std::move(item)}});
  return tiles;
}

}  // namespace

void DockStore::loadFavorites() {
  if (auto shelf = BarSettings::favoritesShelf()) {
    favorites.set(std::move(*shelf));
    return;
  }
  // A stored row that does not read is kept aside before the fallback below
  // overwrites it, so that the user's favourites are not silently lost.
  if (const auto aside = keepUnreadable(platform::UserDefaults::standard(), kShelf))
    log().notice("the stored favourites could not be read; kept them under \"" + *aside + "\"");

  std::vector<FavoriteTile> tiles;
  if (auto stacks = BarSettings::legacyStacks()) {
    std::vector<FavoriteItem> items;
    for (StackItem& stack : *stacks) items.push_back(FavoriteItem::folder(std::move(stack)));
    tiles = singleItemTiles(std::move(items));
  } else {
    const std::string downloads =
        platform::Platform::current().fileSystem().folder(platform::StandardFolder::downloads);
    // Without a Downloads folder the row starts empty.
    if (!downloads.empty())
      tiles = singleItemTiles({FavoriteItem::fromURL(FileURL::fromPath(downloads, true))});
  }
  BarSettings::setFavoritesShelf(tiles);
  favorites.set(std::move(tiles));
}

void DockStore::updateFavorites(const std::function<void(std::vector<FavoriteTile>&)>& edit) {
  expectMainThread("DockStore.updateFavorites");
  std::vector<FavoriteTile> tiles = *favorites;
  edit(tiles);
  didChangeFavorites(std::move(tiles));
}

void DockStore::insertFavorites(const std::vector<FavoriteItem>& items,
                                const FavoriteTarget& target) {
  expectMainThread("DockStore.insertFavorites");
  didChangeFavorites(FavoriteTile::applyDrop(items, target, std::nullopt, *favorites));
}

void DockStore::didChangeFavorites(std::vector<FavoriteTile> tiles) {
  if (tiles == *favorites) return;
  favorites.set(std::move(tiles));
  BarSettings::setFavoritesShelf(*favorites);
  saveFolderStacks();
  watchFavorites();
}

void DockStore::updateStacks(const FileURL& folder, const std::function<void(StackItem&)>& edit) {
  const std::string path = folder.path();
  updateFavorites([&](std::vector<FavoriteTile>& tiles) {
    for (FavoriteTile& tile : tiles)
      for (FavoriteItem& item : tile.items)
        if (StackItem* stack = item.stack(); stack && stack->url.path() == path) edit(*stack);
  });
}

void DockStore::removeFavorite(const std::string& path) {
  expectMainThread("DockStore.removeFavorite");
  updateFavorites([&](std::vector<FavoriteTile>& tiles) {
    for (FavoriteTile& tile : tiles)
      std::erase_if(tile.items,
                    [&](const FavoriteItem& item) { return item.url().path() == path; });
    std::erase_if(tiles, [](const FavoriteTile& tile) { return tile.items.empty(); });
  });
}

void DockStore::saveFolderStacks() {
  expectMainThread("DockStore.saveFolderStacks");
  std::map<std::string, StackItem> stacks = BarSettings::folderStacks();
  for (const FavoriteTile& tile : *favorites)
    for (const FavoriteItem& item : tile.items)
      if (const StackItem* stack = item.stack())
        stacks[standardizedPath(stack->url.path())] = *stack;
  const StoredFolderStacks stored = readFolderStacks();
  if (stacks == stored.stacks) return;
  // The entries that do not read would go with this write: the whole stored
  // value is kept first.
  if (stored.hasUnreadable)
    if (const auto aside = keepUnreadable(platform::UserDefaults::standard(), kFolderStacks))
      log().notice("some stored folder settings could not be read; kept them under \"" + *aside +
                   "\"");
  BarSettings::setFolderStacks(stacks);
}

void DockStore::watchFavorites() {
  std::vector<FileURL> urls;
  for (const FavoriteTile& tile : *favorites)
    for (const FavoriteItem& item : tile.items) urls.push_back(item.url());
  finderIcons.watch(urls);
  fileProgress.watch(urls);
}

}  // namespace strandle
