/*
 * Converts stored JSON by passing the whole object through, so keys that nothing here interprets
 * survive a round trip; a value that is not an object throws type_error 302 before anything is
 * assigned.
 */
#include "files/favorite_tile.h"
#include "files/stack_item.h"

namespace strandle {

namespace {

const nlohmann::json& requireObject(const nlohmann::json& j) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "expected an object", &j);
  return j;
}

}  // namespace

void to_json(nlohmann::json& j, const FavoriteTile& tile) {
  j = tile.stored;
}
void from_json(const nlohmann::json& j, FavoriteTile& tile) {
  tile.stored = requireObject(j);
}
void to_json(nlohmann::json& j, const StackItem& item) {
  j = item.stored;
}
void from_json(const nlohmann::json& j, StackItem& item) {
  item.stored = requireObject(j);
}

}  // namespace strandle
