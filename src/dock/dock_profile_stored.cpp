// What the Dock keeps of its settings in its own preference domain: the
// running Dock may hold a profile that it could not store (its preferences
// file broken or out of reach), and a restarted Dock reads only what is
// stored.

#include <cmath>

#include "dock/dock_profile.h"
#include "platform/dock.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/private_functions.h"

namespace strandle {

bool DockProfile::isStored(const DockProfile& profile) {
  auto& mac = platform::Platform::current();
  auto& preferences = mac.preferences();
  auto& table = mac.symbols();
  namespace dock = platform::dock;
  namespace sym = platform::sym;
  // Read afresh: what the Dock wrote, not what this process last saw.
  preferences.appSynchronize(dock::kDomain);
  const auto read = [&](const char* key) { return preferences.copyAppValue(key, dock::kDomain); };

  // Both sides as the Dock shows them: a stored 10 px and a profile of 1 px
  // are both its smallest tiles. A size never stored, or no number, starts
  // the Dock at a size of its own, which is not the profile's.
  bool tile = !table.has(sym::CoreDockSetTileSize);
  if (!tile)
    if (const auto pixels = dock::storedTilePixels(read(dock::kTileSize)))
      tile = std::abs(*pixels - dock::tilePixels(profile.tileSize)) <= 0.5;
  const bool hide = !table.has(sym::CoreDockSetAutoHideEnabled) ||
                    dock::storedSwitch(read(dock::kAutoHide)) == profile.autoHide;
  // The place along the edge is not compared: the Dock keeps it in a form
  // of its own, or not at all.
  const bool edge = !table.has(sym::CoreDockSetOrientationAndPinning) ||
                    dock::storedOrientation(read(dock::kOrientation)) == profile.orientation;
  const bool magnify = !table.has(sym::CoreDockSetMagnificationEnabled) ||
                       dock::storedSwitch(read(dock::kMagnification)) == profile.magnification;
  return tile && hide && edge && magnify;
}

}  // namespace strandle
