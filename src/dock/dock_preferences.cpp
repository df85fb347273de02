// The half of DockPreferences that talks to the Mac: the "com.apple.dock"
// domain and the Dock process.

#include <csignal>
#include <filesystem>

#include "base/main_thread.h"
#include "base/program_log.h"
#include "dock/dock_preferences.h"
#include "platform/dock.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/processes.h"
#include "platform/workspace.h"

namespace strandle {

namespace {

// Says once, for each time the Dock's file is found unreadable, why its
// pinned apps are left alone.
void logUnreadableFile(platform::Preferences& preferences) {
  const auto file = preferences.takeUnreadableFile(DockPreferences::kDomain);
  if (!file) return;
  const std::string name = std::filesystem::path(file->path).filename().string();
  logDiagnostics("the Dock's preferences file " + name +
                 (file->isTooLarge ? " is too large to read" : " could not be read") +
                 "; its pinned apps are neither taken nor written until it reads again");
}

// The Dock's tiles, or none when they cannot be read: a "persistent-apps"
// that is not an array of tile dictionaries, or a preferences file that is
// there but is not read (a folder, bytes that are no property list, a list
// nested too deep), which says nothing of the tiles it may hold.
std::optional<platform::PlistArray> currentTiles(platform::Preferences& preferences) {
  preferences.appSynchronize(DockPreferences::kDomain);
  const auto read = preferences.readAppValue(DockPreferences::kKey, DockPreferences::kDomain);
  if (read.unreadableFile) {
    logUnreadableFile(preferences);
    return std::nullopt;
  }
  return DockPreferences::readableTiles(read.value ? &*read.value : nullptr);
}

}  // namespace

std::vector<std::string> DockPreferences::pinnedApps() {
  return readPinnedApps().value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>> DockPreferences::readPinnedApps() {
  const auto tiles = currentTiles(platform::Platform::current().preferences());
  if (!tiles) return std::nullopt;
  // The main thread's work, checked as each tile is read.
  for (std::size_t i = 0; i < tiles->size(); ++i) expectMainThread("DockPreferences.pinnedApps");
  return identifiers(*tiles);
}

void DockPreferences::setPinnedApps(const std::vector<std::string>& ids) {
  auto& mac = platform::Platform::current();
  const auto current = currentTiles(mac.preferences());
  if (!current) {
    logDiagnostics("the Dock's pinned apps could not be read; left them as they are");
    return;
  }
  const auto makeTile = [&mac](const std::string& id) -> std::optional<platform::PlistValue> {
    const auto path = mac.workspace().urlForApplication(id);
    if (!path) return std::nullopt;
    return fileTile(id, mac.fileSystem().displayName(*path), mac.fileSystem().fileURLString(*path));
  };
  platform::PlistValue tiles(rewritten(*current, ids, makeTile));
  // A list the Dock's file would then not be read back with is not written:
  // the pinned apps could never be read or written again.
  if (const auto why = platform::whyNotReadBack(mac.preferences(), kDomain, kKey, tiles)) {
    logDiagnostics(
        "the Dock's pinned apps are not written: its preferences would not be read "
        "back with them; " +
        *why);
    return;
  }
  mac.preferences().setAppValue(kKey, std::move(tiles), kDomain);
  // A restarted Dock reads its file alone: restarted without the list
  // stored, it would come back without it, and without the settings it held
  // only while it ran.
  if (!mac.preferences().appSynchronize(kDomain)) {
    logDiagnostics("the Dock's pinned apps could not be stored; the Dock is not restarted");
    return;
  }
  for (const auto& app : mac.workspace().runningApplications()) {
    if (app &&
        app->bundleIdentifier() == std::optional<std::string>(platform::dock::kBundleIdentifier)) {
      mac.processes().kill(app->processIdentifier(), SIGTERM);
      break;
    }
  }
}

}  // namespace strandle
