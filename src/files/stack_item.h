#pragma once
// A folder shown as a stack, with its sort order and layout. It is stored as
// JSON in three places: inside a folder favourite ("shelf"), in the memory of
// every folder's last settings ("folderStacks", keyed by its standardized
// path) and in the older form of the favourites ("stacks"), whose objects may
// lack "layout". The raw values are what is stored: an integer with no case
// makes the whole stored value unreadable.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "files/file_url.h"

namespace strandle {

// The sort order of a stack; raw values 1 to 5, in this order.
enum class StackArrangement {
  name = 1,
  dateAdded = 2,
  dateModified = 3,
  dateCreated = 4,
  kind = 5
};
// Grid or list; raw values 2 and 3.
enum class StackLayout { grid = 2, list = 3 };

std::optional<StackArrangement> stackArrangement(std::int64_t raw);
std::optional<StackLayout> stackLayout(std::int64_t raw);

struct StackItem {
  FileURL url;
  StackArrangement arrangement = StackArrangement::dateAdded;
  StackLayout layout = StackLayout::grid;

  // The path of `url`.
  std::string id() const { return url.path(); }
  friend bool operator==(const StackItem&, const StackItem&) = default;
};

// {"url": "file:///…/", "arrangement": 2, "layout": 2}; reading accepts a
// missing "layout" (a grid) and ignores unknown keys. Reading throws
// nlohmann::json::exception on anything else.
void to_json(nlohmann::json& j, const StackItem& item);
void from_json(const nlohmann::json& j, StackItem& item);

// Reading helpers shared by the favourites' coding.
FileURL urlFromJSON(const nlohmann::json& j);

// The folder settings stored under "folderStacks" (standardized folder path
// → stack), read entry by entry: an entry that does not read is left out,
// the others stay. Main thread.
struct StoredFolderStacks {
  std::map<std::string, StackItem> stacks;
  // Some of the stored value (an entry, or all of it) did not read.
  bool hasUnreadable = false;
};
StoredFolderStacks readFolderStacks();
// The entries of `readFolderStacks` that read.
std::map<std::string, StackItem> storedFolderStacks();

}  // namespace strandle
