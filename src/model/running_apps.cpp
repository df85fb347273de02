// The model's copy of the running apps and its answers to the workspace:
// launches, quits, hides, un-hides, activations, Space and screen changes.

#include "base/main_thread.h"
#include "dock/display.h"
#include "files/trash_service.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "system/lost_pids.h"
#include "system/window_presence.h"

namespace strandle {

// Replaces the model's copy of the running apps in one go. `running` and `runningPIDs` must stay
// parallel, because `rebuildGroups` reads `runningPIDs[i]` as the pid of `running[i]`.
void DockStore::reloadRunningApps() {
  std::vector<platform::RunningApplicationRef> apps;
  for (const auto& app : platform::Platform::current().workspace().runningApplications())
    if (app && app->activationPolicy() == platform::ActivationPolicy::regular &&
        !app->isTerminated())
      apps.push_back(app);

  std::vector<std::int32_t> pids;
  std::set<std::string> ids;
  std::set<std::string> finished;
  for (const auto& app : apps) {
    const std::int32_t pid = LostPIDs::pid(*app);
    // A pid that is not positive is still pushed, to keep the indexes aligned; `rebuildGroups`
    // looks such a pid up again.
    pids.push_back(pid);
    const auto bundle = app->bundleIdentifier();
    if (bundle) ids.insert(*bundle);
    if (bundle && pid > 0 && app->isFinishedLaunching()) finished.insert(*bundle);
  }
  running = std::move(apps);
  runningPIDs = pids;
  runningIDs = std::move(ids);

  // An app that is running but has not finished launching keeps its mark here, until a later
  // reload or the timer in `markLaunching` removes it.
  launchingIDs.edit([&](std::set<std::string>& launching) {
    for (const std::string& id : finished) launching.erase(id);
  });
  const std::set<std::int32_t> live(pids.begin(), pids.end());
  // What was seen of a pid goes once the pid is no longer listed, so an app later given the same
  // number does not inherit those displays and slots.
  std::erase_if(seenDisplays, [&](const auto& entry) { return !live.count(entry.first); });
  std::erase_if(seenSlots, [&](const auto& entry) { return !live.count(entry.first); });
}

void DockStore::runningAppsChanged() {
  expectMainThread("DockStore.runningAppsChanged");
  std::vector<std::int32_t> ended;
  // The ended pids are gathered from the old copy first, since the reload drops terminated apps
  // and their pids with them.
  for (const auto& app : running)
    if (app->isTerminated()) ended.push_back(LostPIDs::pid(*app));
  if (ended.empty()) return;
  for (const std::int32_t pid : ended) animator_->forget(pid);
  reloadRunningApps();
  requestWindowRead(true);
}

void DockStore::appsChanged(const platform::WorkspaceNotification& notification) {
  expectMainThread("DockStore.appsChanged");
  namespace ws = platform::wsnote;
  if (notification.name == ws::kActiveSpaceDidChange) {
    const bool wasSwitching = std::exchange(isSwitchingSpaces, false);
    if (wasSwitching && hasHeldRead) {
      hasHeldRead = false;
      requestWindowRead(false);
    }
  }
  // A notification may carry no app, as the guard allows; the reload below runs either way.
  if (const auto& app = notification.application) {
    if (notification.name == ws::kDidTerminateApplication) animator_->forget(LostPIDs::pid(*app));
    if (notification.name == ws::kDidUnhideApplication) animator_->appDidUnhide(app);
  }
  reloadRunningApps();
  requestWindowRead(true);
}

void DockStore::frontmostChanged() {
  expectMainThread("DockStore.frontmostChanged");
  const auto front = platform::Platform::current().workspace().frontmostApplication();
  frontmostPID.set(front ? std::optional<std::int32_t>(LostPIDs::pid(*front)) : std::nullopt);
  if (front) {
    // Both records are keyed by bundle identifier, so a front app without one has nothing to
    // clear.
    if (const auto bundle = front->bundleIdentifier()) {
      bouncesSeen.erase(*bundle);
      attentionIDs.edit([&](std::set<std::string>& ids) { ids.erase(*bundle); });
    }
  }
  requestWindowRead(false);
}

void DockStore::screensChanged() {
  expectMainThread("DockStore.screensChanged");
  std::vector<std::uint32_t> now;
  for (const Display& display : Display::all()) now.push_back(display.id);
  // The order counts too: {1, 2} against {2, 1} asks for a read. `groupedScreens` changes only
  // when the groups are rebuilt, so until then a repeated notification asks again.
  if (now == groupedScreens) return;
  requestWindowRead(true);
}

void DockStore::markLaunching(const std::string& id) {
  launchingIDs.edit([&](std::set<std::string>& ids) { ids.insert(id); });
  const base::WeakPtr<DockStore> weak = weakFactory_.weak();
  // The pointer and the id are passed as parameters, which the coroutine's frame keeps across the
  // sleep; captures would die with the temporary lambda.
  base::runOnMain([](base::WeakPtr<DockStore> weak, std::string id) -> base::Task<void> {
    co_await base::sleep(base::Seconds(15));
    // The store may be gone after the 15 seconds, and erasing an id that a reload already removed
    // does nothing.
    if (DockStore* store = weak.get())
      store->launchingIDs.edit([&](std::set<std::string>& ids) { ids.erase(id); });
  }(weak, id));
}

void DockStore::updateTrashState() {
  isTrashEmpty.set(TrashService::isTrashEmpty());
}

}  // namespace strandle
