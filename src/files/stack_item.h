#pragma once
// A folder shown as a stack, with its sort order and layout; the older form
// of the favourites ("stacks") and the per-folder settings ("folderStacks")
// store it as JSON. Until the stacks are built this holds the stored JSON
// object as it is, so that reading and writing the keys keeps every field.

#include <nlohmann/json.hpp>

namespace strandle {

struct StackItem {
  nlohmann::json stored = nlohmann::json::object();
  friend bool operator==(const StackItem&, const StackItem&) = default;
};

// An item is a JSON object; anything else does not decode.
void to_json(nlohmann::json& j, const StackItem& item);
void from_json(const nlohmann::json& j, StackItem& item);

}  // namespace strandle
