/*
 * Reads and writes the program's choices in the standard user defaults, opened afresh for each
 * call. Plain values are stored directly, while lists, maps and the saved Dock profile are stored
 * as JSON bytes. Readers treat a missing or unusable value as absent, so callers or the getter
 * itself supply the default. Writers of JSON drop the key when encoding fails, so a later read
 * finds nothing rather than an outdated value.
 */
#include "app/bar_settings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/main_thread.h"
#include "platform/preferences.h"

namespace strandle {

namespace {

platform::UserDefaults defaults() {
  return platform::UserDefaults::standard();
}

// The JSON held as data under `key`, decoded as T; none when absent, not
// data, or not decodable as T.
template <class T>
std::optional<T> decodeStored(const char* key) {
  expectMainThread("BarSettings JSON read");
  const auto data = defaults().data(key);
  if (!data) return std::nullopt;
  try {
    // Decoding is all or nothing: a JSON exception from one element of a list or map makes the
    // whole value count as absent.
    return nlohmann::json::parse(data->begin(), data->end()).get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Writes `value` as JSON data under `key`, or removes the key when it cannot
// be encoded.
template <class T>
void encodeStored(const char* key, const T& value) {
  expectMainThread("BarSettings JSON write");
  try {
    // Dumping throws on text that is not valid UTF-8, which ends in the removal below.
    const std::string text = nlohmann::json(value).dump();
    defaults().set(key, platform::PlistData(text.begin(), text.end()));
  } catch (const nlohmann::json::exception&) {
    defaults().remove(key);
  }
}

}  // namespace

std::optional<double> BarSettings::storedNumber(const char* key, double lowest, double highest) {
  const auto n = defaults().number(key);
  // Out-of-range numbers are rejected, not clamped: with limits 0 and 1, a stored 1.2 gives none,
  // not 1. NaN needs the finite check, since it passes both comparisons.
  if (!n || !std::isfinite(*n) || *n < lowest || *n > highest) return std::nullopt;
  return n;
}

bool BarSettings::isSystemDockMode() {
  // A missing or unknown mode compares unequal, so it counts as the bar mode.
  return defaults().string("mode") == std::optional<std::string>("systemDock");
}

void BarSettings::setMode(BarMode mode) {
  defaults().set("mode", std::string(rawValue(mode)));
}

std::optional<double> BarSettings::barHeight() {
  return storedNumber("barHeight", kLowestBarHeight, kHighestBarHeight);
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
    // With the key gone, the read-back in useMorvane finds no profile and leaves the Dock
    // unchanged.
    defaults().remove("savedDockProfile");
    return;
  }
  defaults().set("savedDockProfile", platform::PlistData(json->begin(), json->end()));
}

void BarSettings::removeSavedDockProfile() {
  defaults().remove("savedDockProfile");
}

std::optional<float> BarSettings::syncedTileSize() {
  const auto n = storedNumber("syncedTileSize", 0, 1);
  if (!n) return std::nullopt;
  return static_cast<float>(*n);
}

void BarSettings::setSyncedTileSize(float size) {
  defaults().set("syncedTileSize", static_cast<double>(size));
}

bool BarSettings::previewsSingleWindows() {
  // Previews stay on until a stored false turns them off.
  return defaults().boolean("previewsSingleWindows").value_or(true);
}

std::optional<std::vector<FavoriteTile>> BarSettings::favoritesShelf() {
  return decodeStored<std::vector<FavoriteTile>>("shelf");
}

void BarSettings::setFavoritesShelf(const std::vector<FavoriteTile>& tiles) {
  encodeStored("shelf", tiles);
}

std::optional<std::vector<StackItem>> BarSettings::legacyStacks() {
  return decodeStored<std::vector<StackItem>>("stacks");
}

std::map<std::string, StackItem> BarSettings::folderStacks() {
  return decodeStored<std::map<std::string, StackItem>>("folderStacks")
      .value_or(std::map<std::string, StackItem>{});
}

void BarSettings::setFolderStacks(const std::map<std::string, StackItem>& stacks) {
  encodeStored("folderStacks", stacks);
}

}  // namespace strandle
