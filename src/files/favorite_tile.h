#pragma once
// A favourites tile of the bar: one to four files or folders, stored with the
// others as JSON under "shelf". Until the favourites are built this holds the
// tile's stored JSON object as it is, so that reading and writing the key
// keeps every field.

#include <nlohmann/json.hpp>

namespace strandle {

struct FavoriteTile {
  nlohmann::json stored = nlohmann::json::object();
  friend bool operator==(const FavoriteTile&, const FavoriteTile&) = default;
};

// A tile is a JSON object; anything else does not decode.
void to_json(nlohmann::json& j, const FavoriteTile& tile);
void from_json(const nlohmann::json& j, FavoriteTile& tile);

}  // namespace strandle
