// The half of DockPreferences that talks to the Mac: the "com.apple.dock"
// domain and the Dock process.

#include <csignal>

#include "app/dock_preferences.h"
#include "app/main_thread.h"
#include "platform/dock.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/processes.h"
#include "platform/workspace.h"

namespace strandle {

namespace {

platform::PlistArray currentTiles(platform::Preferences& preferences) {
  // Synchronizing first picks up changes that other processes, such as the Dock itself, have made
  // to the domain since the last read.
  preferences.appSynchronize(DockPreferences::kDomain);
  const auto value = preferences.copyAppValue(DockPreferences::kKey, DockPreferences::kDomain);
  return DockPreferences::tiles(value ? &*value : nullptr);
}

}  // namespace

std::vector<std::string> DockPreferences::pinnedApps() {
  const platform::PlistArray tiles = currentTiles(platform::Platform::current().preferences());
  for (std::size_t i = 0; i < tiles.size(); ++i) expectMainThread("DockPreferences.pinnedApps");
  return identifiers(tiles);
}

// Reads the tiles afresh and rewrites that list, rather than building one from the identifiers
// alone. The new list is stored before the Dock is told to quit, because the Dock reads its pinned
// tiles when it starts.
void DockPreferences::setPinnedApps(const std::vector<std::string>& ids) {
  auto& mac = platform::Platform::current();
  const platform::PlistArray current = currentTiles(mac.preferences());
  const auto makeTile = [&mac](const std::string& id) -> std::optional<platform::PlistValue> {
    const auto path = mac.workspace().urlForApplication(id);
    // An identifier that resolves to no installed application yields no tile.
    if (!path) return std::nullopt;
    return fileTile(id, mac.fileSystem().displayName(*path), mac.fileSystem().fileURLString(*path));
  };
  mac.preferences().setAppValue(kKey, platform::PlistValue(rewritten(current, ids, makeTile)),
                                kDomain);
  // This must come before the signal, or the restarted Dock could load the old list.
  mac.preferences().appSynchronize(kDomain);
  for (const auto& app : mac.workspace().runningApplications()) {
    if (app &&
        app->bundleIdentifier() == std::optional<std::string>(platform::dock::kBundleIdentifier)) {
      // The system starts the Dock again after it quits. If no Dock is running, the stored list
      // simply waits for its next start.
      mac.processes().kill(app->processIdentifier(), SIGTERM);
      break;
    }
  }
}

}  // namespace strandle
