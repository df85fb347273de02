// The pure half of DockPreferences: reading identifiers out of the tile array
// and building the rewritten array.

#include <map>
#include <set>

#include "dock/dock_preferences.h"

namespace strandle {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

PlistArray DockPreferences::tiles(const PlistValue* value) {
  return readableTiles(value).value_or(PlistArray{});
}

// One element that is no dictionary makes the whole list unreadable, so that a caller about to
// rewrite it can tell this from an empty list and leave it alone.
std::optional<PlistArray> DockPreferences::readableTiles(const PlistValue* value) {
  if (!value) return PlistArray{};
  if (!value->isArray()) return std::nullopt;
  const PlistArray& array = *value->array();
  for (const PlistValue& tile : array)
    if (!tile.isDict()) return std::nullopt;
  return array;
}

std::optional<std::string> DockPreferences::bundleIdentifier(const PlistValue& tile) {
  const PlistValue* data = tile.find("tile-data");
  if (!data || !data->isDict()) return std::nullopt;
  const PlistValue* id = data->find("bundle-identifier");
  // An empty identifier names no app: such a tile is kept as it is, like a
  // spacer, rather than given to an app.
  if (!id || !id->isString() || id->string()->empty()) return std::nullopt;
  return id->string();
}

std::vector<std::string> DockPreferences::identifiers(const PlistArray& tiles) {
  std::vector<std::string> ids;
  std::set<std::string> seen;
  // The insertion fails for an identifier seen before, so only its first tile sets its place.
  for (const PlistValue& tile : tiles)
    if (auto id = bundleIdentifier(tile); id && seen.insert(*id).second) ids.push_back(*id);
  return ids;
}

// Works in two passes: first the wanted tiles are gathered in the order of `ids`, then they are
// dealt into the places app tiles hold now. With A, spacer, B, C and the ids C, A, D, the result
// is C, spacer, A, D.
PlistArray DockPreferences::rewritten(
    const PlistArray& current, const std::vector<std::string>& ids,
    const std::function<std::optional<PlistValue>(const std::string&)>& makeTile) {
  // An app may have several tiles; they are kept together under its identifier, so none is lost
  // when it moves.
  std::map<std::string, PlistArray> byID;
  for (const PlistValue& tile : current)
    if (auto id = bundleIdentifier(tile)) byID[*id].push_back(tile);

  PlistArray wanted;
  for (const std::string& id : ids) {
    if (auto it = byID.find(id); it != byID.end()) {
      wanted.insert(wanted.end(), it->second.begin(), it->second.end());
    } else if (auto tile = makeTile(id)) {
      wanted.push_back(std::move(*tile));
    }
  }

  PlistArray result;
  std::size_t placed = 0;
  // Once the wanted tiles run out, the remaining app tiles are dropped: A, spacer, B with only B
  // wanted becomes B, spacer.
  for (const PlistValue& tile : current) {
    if (!bundleIdentifier(tile)) {
      result.push_back(tile);
    } else if (placed < wanted.size()) {
      result.push_back(wanted[placed++]);
    }
  }
  for (; placed < wanted.size(); ++placed) result.push_back(wanted[placed]);
  return result;
}

// The identifier goes where `bundleIdentifier` looks for it, so a tile made here is recognised as
// an app tile when the list is read again.
PlistValue DockPreferences::fileTile(const std::string& bundleID, const std::string& label,
                                     const std::string& fileURL) {
  PlistDict fileData{{"_CFURLString", fileURL}, {"_CFURLStringType", 15}};
  PlistDict tileData{{"bundle-identifier", bundleID},
                     {"file-label", label},
                     {"file-type", 41},
                     {"file-data", std::move(fileData)}};
  return PlistDict{{"tile-type", "file-tile"}, {"tile-data", std::move(tileData)}};
}

}  // namespace strandle
