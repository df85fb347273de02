#include "stores/bar_settings.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/main_thread.h"
#include "base/program_log.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/stored_json.h"

namespace strandle {

namespace {

platform::UserDefaults defaults() {
  return platform::UserDefaults::standard();
}

constexpr const char* kProfileKey = "savedDockProfile";
// Enough for any number of damaged stores a user will meet; past it a value
// stays where it is rather than pushing out an older one.
constexpr int kMostUnreadableProfiles = 100;

// Keeps `value` under the first free key for unreadable profiles (unless
// the same value is kept already) and logs where. True when it is kept.
bool keepAside(const platform::PlistValue& value, const char* what) {
  for (int n = 1; n <= kMostUnreadableProfiles; ++n) {
    const std::string key = fmt::format("{}{}", BarSettings::kUnreadableProfileKey, n);
    const auto kept = defaults().object(key);
    if (kept && *kept == value) return true;
    if (kept) continue;
    defaults().set(key, value);
    logDiagnostics(fmt::format("{} could not be read; it is kept under \"{}\"", what, key));
    return true;
  }
  return false;
}

// A stored profile that is there but does not decode is kept aside. True
// when such a value was there.
bool keepUnreadableProfileAside() {
  const auto stored = defaults().object(kProfileKey);
  if (!stored) return false;
  if (const auto* data = stored->data();
      data && DockProfile::fromJSON(std::string(data->begin(), data->end())))
    return false;
  return keepAside(*stored, "The saved Dock profile");
}

// The copy's bytes; none when there is no copy.
std::optional<std::string> readProfileCopyText() {
  std::ifstream in(BarSettings::savedDockProfileCopyPath(), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<DockProfile> readProfileCopy() {
  const auto text = readProfileCopyText();
  if (!text) return std::nullopt;
  return DockProfile::fromJSON(*text);
}

// A copy that is there but does not decode is kept aside before it is
// replaced or removed, as the stored profile is.
void keepUnreadableCopyAside() {
  const auto text = readProfileCopyText();
  if (!text || DockProfile::fromJSON(*text)) return;
  keepAside(platform::PlistData(text->begin(), text->end()), "The copy of the saved Dock profile");
}

void removeProfileCopy() {
  std::error_code ec;
  std::filesystem::remove(BarSettings::savedDockProfileCopyPath(), ec);
}

}  // namespace

std::optional<double> BarSettings::storedNumber(const char* key) {
  const auto n = defaults().number(key);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

bool BarSettings::isSystemDockMode() {
  return defaults().string("mode") == std::optional<std::string>("systemDock");
}

void BarSettings::setMode(BarMode mode) {
  defaults().set("mode", std::string(rawValue(mode)));
}

std::optional<double> BarSettings::barHeight() {
  return storedNumber("barHeight");
}

std::optional<DockProfile> BarSettings::savedDockProfile() {
  expectMainThread("BarSettings.savedDockProfile");
  const auto data = defaults().data(kProfileKey);
  if (!data) return std::nullopt;
  return DockProfile::fromJSON(std::string(data->begin(), data->end()));
}

void BarSettings::setSavedDockProfile(const DockProfile& profile) {
  expectMainThread("BarSettings.savedDockProfile");
  keepUnreadableProfileAside();
  keepUnreadableCopyAside();
  const auto json = profile.toJSON();
  if (!json) {
    removeSavedDockProfile();
    return;
  }
  defaults().set(kProfileKey, platform::PlistData(json->begin(), json->end()));
  if (!platform::writeFileAtomically(savedDockProfileCopyPath(), *json))
    logDiagnostics("The copy of the saved Dock profile could not be written");
}

void BarSettings::removeSavedDockProfile() {
  expectMainThread("BarSettings.savedDockProfile");
  keepUnreadableProfileAside();
  const auto stored = savedDockProfile();
  defaults().remove(kProfileKey);
  keepUnreadableCopyAside();
  // A readable copy of another profile was not what was given back: it stays.
  const auto copy = readProfileCopy();
  if (copy && copy != stored) {
    logDiagnostics("The copy of the saved Dock profile differs from it; the copy is kept");
    return;
  }
  removeProfileCopy();
}

void BarSettings::recoverSavedDockProfile() {
  expectMainThread("BarSettings.recoverSavedDockProfile");
  // What a copy's write stopped by a kill left beside it.
  platform::removeAtomicWriteLeftovers(savedDockProfileCopyPath());
  if (keepUnreadableProfileAside()) defaults().remove(kProfileKey);
  if (defaults().object(kProfileKey)) return;
  const auto copy = readProfileCopy();
  if (!copy) return;
  const auto dock = DockProfile::current();
  if (!dock || !dock->hasBarModeShape()) return;
  logDiagnostics("The saved Dock profile is missing; its copy is used");
  setSavedDockProfile(*copy);
}

std::string BarSettings::savedDockProfileCopyPath() {
  const std::filesystem::path folder = platform::Platform::current().fileSystem().folder(
      platform::StandardFolder::applicationSupport);
  return (folder / "Morvane" / "savedDockProfile.json").string();
}

std::optional<float> BarSettings::syncedTileSize() {
  const auto n = storedNumber("syncedTileSize");
  if (!n) return std::nullopt;
  // Read as a float, rounding to nearest as the conversion does: up to half
  // a unit past the largest float gives the largest float, from there on an
  // infinity, which reads as none as the stored infinities do. (The cast
  // itself is undefined past the largest float.)
  constexpr double kLargest = std::numeric_limits<float>::max();
  constexpr double kHalfwayPastLargest = 0x1.ffffffp127;
  if (std::abs(*n) >= kHalfwayPastLargest) return std::nullopt;
  if (std::abs(*n) > kLargest) return static_cast<float>(std::copysign(kLargest, *n));
  return static_cast<float>(*n);
}

void BarSettings::setSyncedTileSize(float size) {
  defaults().set("syncedTileSize", static_cast<double>(size));
}

bool BarSettings::previewsSingleWindows() {
  return defaults().boolean("previewsSingleWindows").value_or(true);
}

std::optional<std::vector<FavoriteTile>> BarSettings::favoritesShelf() {
  expectMainThread("BarSettings.favoritesShelf");
  return platform::decodeStoredJSON<std::vector<FavoriteTile>>(defaults(), "shelf");
}

void BarSettings::setFavoritesShelf(const std::vector<FavoriteTile>& tiles) {
  expectMainThread("BarSettings.setFavoritesShelf");
  platform::encodeStoredJSONEscaped(defaults(), "shelf", tiles);
}

std::optional<std::vector<StackItem>> BarSettings::legacyStacks() {
  expectMainThread("BarSettings.legacyStacks");
  return platform::decodeStoredJSON<std::vector<StackItem>>(defaults(), "stacks");
}

std::map<std::string, StackItem> BarSettings::folderStacks() {
  return storedFolderStacks();
}

void BarSettings::setFolderStacks(const std::map<std::string, StackItem>& stacks) {
  expectMainThread("BarSettings.setFolderStacks");
  platform::encodeStoredJSONEscaped(defaults(), "folderStacks", stacks);
}

}  // namespace strandle
