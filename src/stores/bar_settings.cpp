#include "stores/bar_settings.h"

#include "base/main_thread.h"
#include "platform/preferences.h"
#include "platform/stored_json.h"

namespace strandle {

namespace {

platform::UserDefaults defaults() {
  return platform::UserDefaults::standard();
}

}  // namespace

bool BarSettings::isSystemDockMode() {
  return defaults().string("mode") == std::optional<std::string>("systemDock");
}

void BarSettings::setMode(BarMode mode) {
  defaults().set("mode", std::string(rawValue(mode)));
}

std::optional<double> BarSettings::barHeight() {
  return defaults().number("barHeight");
}

std::optional<DockProfile> BarSettings::savedDockProfile() {
  expectMainThread("BarSettings.savedDockProfile");
  const auto data = defaults().data("savedDockProfile");
  if (!data) return std::nullopt;
  return DockProfile::fromJSON(std::string(data->begin(), data->end()));
}

void BarSettings::setSavedDockProfile(const DockProfile& profile) {
  expectMainThread("BarSettings.savedDockProfile");
  const auto json = profile.toJSON();
  if (!json) {
    defaults().remove("savedDockProfile");
    return;
  }
  defaults().set("savedDockProfile", platform::PlistData(json->begin(), json->end()));
}

void BarSettings::removeSavedDockProfile() {
  defaults().remove("savedDockProfile");
}

std::optional<float> BarSettings::syncedTileSize() {
  const auto n = defaults().number("syncedTileSize");
  if (!n) return std::nullopt;
  return static_cast<float>(*n);
}

void BarSettings::setSyncedTileSize(float size) {
  defaults().set("syncedTileSize", static_cast<double>(size));
}

bool BarSettings::previewsSingleWindows() {
  return defaults().boolean("previewsSingleWindows").value_or(true);
}

std::optional<std::vector<FavoriteTile>> BarSettings::favoritesShelf() {
  return platform::decodeStoredJSON<std::vector<FavoriteTile>>(defaults(), "shelf");
}

void BarSettings::setFavoritesShelf(const std::vector<FavoriteTile>& tiles) {
  platform::encodeStoredJSON(defaults(), "shelf", tiles);
}

std::optional<std::vector<StackItem>> BarSettings::legacyStacks() {
  return platform::decodeStoredJSON<std::vector<StackItem>>(defaults(), "stacks");
}

std::map<std::string, StackItem> BarSettings::folderStacks() {
  return storedFolderStacks();
}

void BarSettings::setFolderStacks(const std::map<std::string, StackItem>& stacks) {
  platform::encodeStoredJSON(defaults(), "folderStacks", stacks);
}

}  // namespace strandle
