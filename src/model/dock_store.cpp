#include "model/dock_store.h"

#include "app/dock_preferences.h"

namespace strandle {

DockStore::DockStore(WindowAnimator& animator)
    : pinnedIDs(DockPreferences::pinnedApps()), animator_(animator) {}

void DockStore::requestWindowRead(bool /*rebuild*/) {
  if (isSwitchingSpaces) hasHeldRead = true;
}

void DockStore::endDrag() {}

}  // namespace strandle
