// The half of DockPreferences that talks to the Mac: the "com.apple.dock"
// domain and the Dock process.

#include <csignal>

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

std::optional<platform::PlistArray> currentTiles(platform::Preferences& preferences) {
  preferences.appSynchronize(DockPreferences::kDomain);
  const auto value = preferences.copyAppValue(DockPreferences::kKey, DockPreferences::kDomain);
  return DockPreferences::readableTiles(value ? &*value : nullptr);
}

}  // namespace

std::vector<std::string> DockPreferences::pinnedApps() {
  return readPinnedApps().value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>> DockPreferences::readPinnedApps() {
  expectMainThread("DockPreferences.pinnedApps");
  const auto tiles = currentTiles(platform::Platform::current().preferences());
  if (!tiles) return std::nullopt;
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
  mac.preferences().appSynchronize(kDomain);
  for (const auto& app : mac.workspace().runningApplications()) {
    if (app &&
        app->bundleIdentifier() == std::optional<std::string>(platform::dock::kBundleIdentifier)) {
      mac.processes().kill(app->processIdentifier(), SIGTERM);
      break;
    }
  }
}

}  // namespace strandle
