// The pinned apps: the system Dock's own list. Edits on the bar show at once
// and are written back 1.0 s after the last one (the writer restarts the
// Dock); the Dock's list is read again every 2.0 s so that a change made
// there reaches the bar. A list that cannot be read is never adopted, and a
// list that does not stem from a good read is never written: the user's
// Dock is not wiped because its preferences could not be read once.

#include <algorithm>

#include "dock/dock_preferences.h"
#include "model/dock_store.h"
#include "model/pinning.h"
#include "ui/animation.h"

namespace strandle {

namespace {

// What the Dock's preferences may hold: a bundle identifier, never the
// "pid:" id of an app that has none (or of a second instance).
bool isBundleIdentifier(const std::string& id) {
  return !id.empty() && id.rfind("pid:", 0) != 0;
}

}  // namespace

bool isPinnable(const std::string& id) {
  return isBundleIdentifier(id) && id != DockStore::kFinder;
}

void DockStore::rebuildAnimated(double response, double damping) {
  rebuildAnimated(response, damping, Display::all());
}

void DockStore::rebuildAnimated(double response, double damping,
                                const std::vector<Display>& displays) {
  ui::withAnimation(ui::Animation::spring(response, damping, 0),
                    [this, &displays] { rebuildGroups(displays); });
}

void DockStore::togglePinned(const DockItem& item) {
  std::optional<std::string> id;
  if (isBundleIdentifier(item.id))
    id = item.id;
  else if (item.app)
    id = item.app->bundleIdentifier();
  if (!id || !isBundleIdentifier(*id)) return;
  if (std::find(pinnedIDs.begin(), pinnedIDs.end(), *id) != pinnedIDs.end()) {
    unpin(*id);
  } else if (*id != kFinder) {
    std::vector<std::string> ids = pinnedIDs;
    ids.push_back(*id);
    setPinnedIDs(std::move(ids));
  }
}

void DockStore::unpin(const std::string& id) {
  // The Finder stays whatever the Dock's list says; unpinning it would only
  // take it out of the Dock's list and restart the Dock.
  if (id == kFinder) return;
  if (std::find(pinnedIDs.begin(), pinnedIDs.end(), id) == pinnedIDs.end()) return;
  std::vector<std::string> ids = pinnedIDs;
  std::erase(ids, id);
  setPinnedIDs(std::move(ids));
}

void DockStore::movePinned(const std::string& id, const std::string& before) {
  if (id == before || !isPinnable(id)) return;
  const bool targetPinned =
      std::find(pinnedIDs.begin(), pinnedIDs.end(), before) != pinnedIDs.end();
  if (!targetPinned && before != kFinder) return;
  std::vector<std::string> ids = pinnedIDs;
  std::erase(ids, id);
  const auto at = before == kFinder ? ids.begin() : std::find(ids.begin(), ids.end(), before);
  ids.insert(at, id);
  // An app moved to the place it has: nothing is shown again or written.
  if (ids == pinnedIDs) return;
  setPinnedIDs(std::move(ids));
}

void DockStore::setPinnedIDs(std::vector<std::string> ids) {
  std::erase_if(ids, [](const std::string& id) { return !isBundleIdentifier(id); });
  // Every list is shown and written, also one equal to the bar's: the
  // callers that must leave an unchanged list alone check for it themselves.
  pinnedIDs = std::move(ids);
  rebuildAnimated(0.5, 0.85);
  if (pinnedWrite) pinnedWrite->cancel();
  pinnedWrite.reset();
  if (!hasReadPinned) {
    log().notice(
        "pinned apps changed on the bar; not written, as the Dock's list could not be read");
    return;
  }
  const base::WeakPtr<DockStore> weak = weakFactory_.weak();
  pinnedWrite = base::runOnMain(
      [](base::WeakPtr<DockStore> weak, std::vector<std::string> list) -> base::Task<void> {
        co_await base::sleep(base::Seconds(1.0));
        if (base::isCancelled()) co_return;
        DockPreferences::setPinnedApps(list);
        if (DockStore* store = weak.get()) store->pinnedWrite.reset();
      }(weak, pinnedIDs));
}

void DockStore::syncPinnedFromDock() {
  if (pinnedWrite) return;
  const auto read = DockPreferences::readPinnedApps();
  if (!read) return;
  hasReadPinned = true;
  if (*read == pinnedIDs) return;
  pinnedIDs = *read;
  rebuildAnimated(0.5, 0.85);
}

void DockStore::periodicRefresh() {
  readBadges();
  updateTrashState();
  syncPinnedFromDock();
}

}  // namespace strandle
