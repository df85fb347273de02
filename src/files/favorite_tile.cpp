/*
 * Sorts dropped URLs into folders and files, works out the row after a drop, and turns tiles into
 * JSON and back. The commit and the hover preview share drop() and differ only in how new tiles
 * are named, so both arrange the row by the same rules. drop() first decides on an insertion
 * index, a tile to merge into, or both, then rebuilds the row in one pass and leaves its input
 * untouched. Reading reports bad data by throwing, from the tile down to its items.
 */
#include "files/favorite_tile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "base/main_thread.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/uuid.h"

namespace strandle {

namespace {

[[noreturn]] void unreadable(const nlohmann::json& j, const char* what) {
  throw nlohmann::json::type_error::create(302, what, &j);
}

// Directories that the Finder shows as one file.
bool isPackageExtension(const std::string& extension) {
  static const std::set<std::string> kPackages = {
      "app",  "bundle",    "framework",   "plugin",     "kext",        "pkg",
      "mpkg", "xcodeproj", "xcworkspace", "playground", "rtfd",        "photoslibrary",
      "key",  "pages",     "numbers",     "appex",      "qlgenerator", "saver"};
  return kPackages.count(extension) != 0;
}

}  // namespace

const FileURL& FavoriteItem::url() const {
  if (const StackItem* s = stack()) return s->url;
  return std::get<FileURL>(storage_);
}

FavoriteItem FavoriteItem::fromURL(const FileURL& url) {
  const FileURL standardized = url.standardized();
  namespace fs = std::filesystem;
  std::error_code error;
  // The resolved path only decides the kind; the item is built from the standardized URL, whose
  // path is also the key into the stored stacks. canonical() fails for a path that does not exist,
  // which then becomes a file.
  const fs::path resolved = fs::canonical(standardized.path(), error);
  if (error) return file(standardized);
  const bool isDirectory = fs::is_directory(resolved, error);
  if (error) return file(standardized);
  // Taken from the resolved path, so a link named Tool that leads to Tool.app counts as a package
  // and not a folder.
  const std::string extension = FileURL::fromPath(resolved.string()).pathExtension();
  if (!isDirectory || isPackageExtension(extension)) return file(standardized);

  const auto stored = storedFolderStacks();
  if (const auto it = stored.find(standardized.path()); it != stored.end())
    return folder(it->second);
  return folder(StackItem{standardized, StackArrangement::dateAdded, StackLayout::grid});
}

std::string FavoriteItem::displayName() const {
  std::string name = platform::Platform::current().fileSystem().displayName(url().path());
  // Both the URL and the shown name must end in app: "Notes.app" of 9 characters is cut to its
  // first 5, while a name already shown without the ending stays as it is.
  if (url().pathExtension() == "app" && name.size() >= 4 &&
      name.compare(name.size() - 4, 4, ".app") == 0)
    name.resize(name.size() - 4);
  return name;
}

std::string FavoriteTile::newID() {
  return platform::newUUIDString();
}

namespace {

// The drop rule shared by the preview and the commit; `newID` names the new
// tile made for dropped item n.
std::vector<FavoriteTile> drop(const std::vector<FavoriteItem>& items, const FavoriteTarget& target,
                               std::optional<int> gapIndex, const std::vector<FavoriteTile>& tiles,
                               const std::function<std::string(std::size_t)>& newID) {
  expectMainThread("FavoriteTile drop");
  std::set<std::string> dropped;
  for (const FavoriteItem& item : items) dropped.insert(item.id());

  std::optional<int> insertAt;
  std::optional<std::size_t> mergeInto;
  std::size_t slot = 0;
  if (const auto* gap = std::get_if<FavoriteTarget::Gap>(&target.value)) {
    // A gap before the first tile is the first gap: the dropped items
    // would otherwise go nowhere.
    insertAt = std::max(gap->index, 0);
  } else {
    const auto& onto = std::get<FavoriteTarget::Tile>(target.value);
    std::optional<std::size_t> k;
    for (std::size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i].id == onto.id) k = k ? k : std::optional<std::size_t>(i);
    if (tiles.empty()) {
      insertAt = 0;
    } else if (!k) {
      // The target tile is not in the row, so the items go to its end.
      insertAt = static_cast<int>(tiles.size());
    } else {
      std::size_t remaining = 0;
      for (const FavoriteItem& item : tiles[*k].items) remaining += dropped.count(item.id()) == 0;
      // With tile [a, b, c], dropping c and d leaves 2 and gives 2 + 2 = 4, a merge; dropping d
      // and e gives 3 + 2 = 5, so they become tiles of their own. A tile holding nothing but
      // dropped items has 0 remaining: it disappears and the new tiles take its place.
      if (remaining >= 1 && remaining + items.size() < 5) {
        mergeInto = *k;
        slot = static_cast<std::size_t>(std::max(onto.slot, 0));
        if (gapIndex) insertAt = std::max(*gapIndex, 0);
      } else {
        insertAt = static_cast<int>(*k) + 1;
      }
    }
  }

  std::vector<FavoriteTile> fresh;
  for (std::size_t n = 0; n < items.size(); ++n) {
    FavoriteTile tile{newID(n), {}};
    // In a merge the new tiles stay empty: they only hold the gap open, and without a gap index
    // they are not inserted at all.
    if (!mergeInto) tile.items.push_back(items[n]);
    fresh.push_back(std::move(tile));
  }

  std::vector<FavoriteTile> out;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    // Indices count in the old row, so tiles that vanish do not shift the gap: [a] [b] [c] with a
    // dropped at gap 2 gives [b] [a] [c].
    if (insertAt && *insertAt == static_cast<int>(i))
      out.insert(out.end(), fresh.begin(), fresh.end());
    FavoriteTile tile = tiles[i];
    // Removal comes before the merge, so the slot counts among the items left: a dropped at slot 1
    // of [a, b] gives [b, a], and a slot past the end appends.
    std::erase_if(tile.items, [&](const FavoriteItem& item) { return dropped.count(item.id()); });
    if (mergeInto == i) {
      const auto at =
          tile.items.begin() + static_cast<std::ptrdiff_t>(std::min(slot, tile.items.size()));
      tile.items.insert(at, items.begin(), items.end());
    }
    if (!tile.items.empty()) out.push_back(std::move(tile));
  }
  // The loop never reaches an index equal to the tile count, so the end gap is served here; a
  // lower index was served there, and the new tiles go in once.
  if (insertAt && *insertAt >= static_cast<int>(tiles.size()))
    out.insert(out.end(), fresh.begin(), fresh.end());
  return out;
}

}  // namespace

std::vector<FavoriteTile> FavoriteTile::applyDrop(const std::vector<FavoriteItem>& items,
                                                  const FavoriteTarget& target,
                                                  std::optional<int> gapIndex,
                                                  const std::vector<FavoriteTile>& tiles) {
  return drop(items, target, gapIndex, tiles, [](std::size_t) { return newID(); });
}

std::vector<FavoriteTile> FavoriteTile::previewDrop(const std::vector<FavoriteItem>& items,
                                                    const FavoriteTarget& target,
                                                    std::optional<int> gapIndex,
                                                    const std::vector<FavoriteTile>& tiles) {
  return drop(items, target, gapIndex, tiles,
              [](std::size_t n) { return "drop:" + std::to_string(n); });
}

std::optional<FavoriteItem> FavoriteTile::item(const std::string& path,
                                               const std::vector<FavoriteTile>& tiles) {
  for (const FavoriteTile& tile : tiles)
    for (const FavoriteItem& item : tile.items)
      if (item.url().path() == path) return item;
  return std::nullopt;
}

void to_json(nlohmann::json& j, const FavoriteItem& item) {
  if (const StackItem* s = item.stack())
    j = nlohmann::json{{"folder", {{"_0", *s}}}};
  else
    j = nlohmann::json{{"file", {{"_0", item.url().absoluteString}}}};
}

void to_json(nlohmann::json& j, const FavoriteTile& tile) {
  j = nlohmann::json{{"id", tile.id}, {"items", tile.items}};
}

void from_json(const nlohmann::json& j, FavoriteTile& tile) {
  if (!j.is_object()) unreadable(j, "a tile must be an object");
  const auto& id = j.at("id");
  if (!id.is_string()) unreadable(id, "a tile id must be a string");
  const auto& items = j.at("items");
  if (!items.is_array()) unreadable(items, "a tile's items must be an array");
  tile.id = id.get<std::string>();
  // Each item is read by the adl_serializer below, and one bad item throws for the whole tile.
  tile.items = items.get<std::vector<FavoriteItem>>();
}

}  // namespace strandle

namespace nlohmann {

strandle::FavoriteItem adl_serializer<strandle::FavoriteItem>::from_json(const json& j) {
  if (!j.is_object()) throw json::type_error::create(302, "an item must be an object", &j);
  const bool hasFolder = j.contains("folder");
  const bool hasFile = j.contains("file");
  // Equal flags mean both keys or neither, and either case is refused; other keys beside the one
  // are ignored.
  if (hasFolder == hasFile)
    throw json::type_error::create(302, "Invalid number of keys found, expected one.", &j);
  const json& payload = j.at(hasFolder ? "folder" : "file");
  if (!payload.is_object()) throw json::type_error::create(302, "a case must be an object", &j);
  const json& value = payload.at("_0");
  if (hasFolder) return strandle::FavoriteItem::folder(value.get<strandle::StackItem>());
  return strandle::FavoriteItem::file(strandle::urlFromJSON(value));
}

}  // namespace nlohmann
