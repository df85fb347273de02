#pragma once
// The favourites row: tiles of one to four items, each item a folder (shown
// as a stack) or anything else (a file, an app, another package), opened
// with its app. An item's identity in every rule of the row is the path of
// its URL. The row is stored as JSON under "shelf":
//
//   [{"id": "…UUID…", "items": [{"folder": {"_0": {"url": …, "arrangement": 2, "layout": 2}}},
//                               {"file": {"_0": "file:///…/report.pdf"}}]}]
//
// Reading throws nlohmann::json::exception on any part it cannot read, which
// makes the whole stored value unreadable.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/file_url.h"
#include "files/stack_item.h"

namespace strandle {

class FavoriteItem {
 public:
  using Storage = std::variant<StackItem, FileURL>;

  static FavoriteItem folder(StackItem stack) { return FavoriteItem(std::move(stack)); }
  static FavoriteItem file(FileURL url) { return FavoriteItem(std::move(url)); }
  // A dropped, chosen or default URL as an item: the URL standardized; a
  // directory that is not a package (symbolic links resolved to decide)
  // becomes a folder with the settings remembered for its path in
  // "folderStacks", else a grid sorted by date added; anything else, also a
  // path that cannot be read, becomes a file.
  static FavoriteItem fromURL(const FileURL& url);

  bool isFolder() const { return std::holds_alternative<StackItem>(storage_); }
  const StackItem* stack() const { return std::get_if<StackItem>(&storage_); }
  StackItem* stack() { return std::get_if<StackItem>(&storage_); }
  // The folder's URL or the file URL.
  const FileURL& url() const;
  // The path of `url()`.
  std::string id() const { return url().path(); }
  // What the row shows: the file manager's name, without ".app" for an app.
  std::string displayName() const;

  friend bool operator==(const FavoriteItem&, const FavoriteItem&) = default;

 private:
  explicit FavoriteItem(Storage storage) : storage_(std::move(storage)) {}
  Storage storage_;
};

// Where dropped items land: before the tile at a gap index (the number of
// tiles or more: at the end; below 0: at the start), or into a tile at a
// slot.
struct FavoriteTarget {
  struct Gap {
    int index = 0;
    friend bool operator==(const Gap&, const Gap&) = default;
  };
  struct Tile {
    std::string id;
    int slot = 0;
    friend bool operator==(const Tile&, const Tile&) = default;
  };
  std::variant<Gap, Tile> value;

  static FavoriteTarget gap(int index) { return {Gap{index}}; }
  static FavoriteTarget tile(std::string id, int slot) { return {Tile{std::move(id), slot}}; }
  friend bool operator==(const FavoriteTarget&, const FavoriteTarget&) = default;
};

struct FavoriteTile {
  std::string id = newID();
  std::vector<FavoriteItem> items;

  friend bool operator==(const FavoriteTile&, const FavoriteTile&) = default;

  // A fresh UUID string, upper case, 8-4-4-4-12.
  static std::string newID();

  // The tiles after `items` were dropped on `target`: the dropped paths
  // leave their old places (tiles left empty go), then the items join the
  // target tile when it keeps another item and holds at most four together,
  // else become tiles of their own at the gap or right after the target.
  // New tiles get fresh ids; with `gapIndex` (previews only) a merge keeps
  // that many empty tiles open at the index.
  static std::vector<FavoriteTile> applyDrop(const std::vector<FavoriteItem>& items,
                                             const FavoriteTarget& target,
                                             std::optional<int> gapIndex,
                                             const std::vector<FavoriteTile>& tiles);
  // The same drop as the row shows it while the drag hovers: new tiles are
  // named "drop:0", "drop:1", … after the dropped item they stand for.
  static std::vector<FavoriteTile> previewDrop(const std::vector<FavoriteItem>& items,
                                               const FavoriteTarget& target,
                                               std::optional<int> gapIndex,
                                               const std::vector<FavoriteTile>& tiles);
  // The first item, in row order, whose URL path is `path`.
  static std::optional<FavoriteItem> item(const std::string& path,
                                          const std::vector<FavoriteTile>& tiles);
};

void to_json(nlohmann::json& j, const FavoriteItem& item);
void to_json(nlohmann::json& j, const FavoriteTile& tile);
void from_json(const nlohmann::json& j, FavoriteTile& tile);

}  // namespace strandle

// nlohmann needs a default-constructible type to read into a vector.
namespace nlohmann {
template <>
struct adl_serializer<strandle::FavoriteItem> {
  static strandle::FavoriteItem from_json(const json& j);
  static void to_json(json& j, const strandle::FavoriteItem& item) { strandle::to_json(j, item); }
};
}  // namespace nlohmann
