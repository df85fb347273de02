/*
 * Sets up the store behind the bar and ties it to what keeps it current. Construction reads the
 * pinned apps, subscribes to workspace, screen and running-app changes, does a first read of apps
 * and windows, and last starts the timers and the input monitor; the first badge read follows once
 * the object is shared. From then on the callbacks run the store's refresh methods, and they reach
 * it through a weak pointer, so a source that outlives the store does nothing. The remaining
 * functions compare tiles and groups or turn the published state into plain ids.
 */
#include "model/dock_store.h"

#include <algorithm>

#include "base/main_thread.h"
#include "base/main_thread_release.h"
#include "base/program_log.h"
#include "dock/dock_preferences.h"
#include "files/trash_service.h"
#include "flights/window_animator.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "system/lost_pids.h"
#include "system/window_presence.h"

namespace strandle {

std::string DisplayGroup::id() const {
  // The display number comes from `slot`, not from the optional `display`, so a group has an id
  // with a single screen too.
  return std::to_string(slot.display) + ":" + std::to_string(slot.space.value_or(0));
}

bool drawsAlike(const DockItem& a, const DockItem& b) {
  // A pinned app that starts to run goes from a null `app` to a set one, so its tile differs even
  // when its name and icon stay the same.
  return a.id == b.id && a.name == b.name && a.icon == b.icon && a.url == b.url &&
         a.isPinned == b.isPinned && a.app == b.app;
}

bool drawsAlike(const DisplayGroup& a, const DisplayGroup& b) {
  // Passing both ends makes lists of different length unequal without reading past the shorter
  // one. The lambda is needed because `drawsAlike` is overloaded and its bare name would be
  // ambiguous here.
  return a.display == b.display && a.slot == b.slot && a.isRing == b.isRing &&
         std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(),
                    [](const DockItem& x, const DockItem& y) { return drawsAlike(x, y); });
}

const base::Logger& DockStore::log() {
  static const base::Logger kLogger(kLogSubsystem, "DockStore");
  return kLogger;
}

// readBadges calls shared_from_this, which throws while no shared_ptr owns the object, so that
// call cannot move into the constructor.
std::shared_ptr<DockStore> DockStore::make(std::shared_ptr<WindowAnimator> animator) {
  std::shared_ptr<DockStore> store =
      base::makeMainThreadShared<DockStore>(Making{}, std::move(animator));
  // The last step of the start: its task holds the model, so it is started
  // once the model is shared.
  store->readBadges();
  return store;
}

DockStore::DockStore(Making, std::shared_ptr<WindowAnimator> animator)
    : isTrashEmpty(TrashService::isTrashEmpty()), animator_(std::move(animator)) {
  expectMainThread("DockStore.init");
  // The Dock's pinned apps; a list that cannot be read is not adopted.
  if (auto pinned = DockPreferences::readPinnedApps()) {
    pinnedIDs = std::move(*pinned);
    // Depends on the read succeeding, not on what it found: an empty list that was read still sets
    // the flag.
    hasReadPinned = true;
  } else {
    log().notice("the Dock's pinned apps could not be read; none are written until they can");
  }
  loadFavorites();
  saveFolderStacks();
  watchFavorites();

  const base::WeakPtr<DockStore> weak = weakFactory_.weak();
  animator_->onLand =
      base::weakCallback(weak, [](DockStore& store) { store.requestWindowRead(true); });

  auto& mac = platform::Platform::current();
  // The notification centres keep these observers for the life of the
  // process: nothing removes them, and once the model is gone they find no
  // model and do nothing.
  mac.workspace()
      .notifications()
      .observe(
          base::weakCallback(weak,
                             [](DockStore& store, const platform::WorkspaceNotification& note) {
                               namespace ws = platform::wsnote;
                               // Activation has its own path and does not pass the note on; the
                               // other five names share appsChanged, which gets it. Any other
                               // workspace notification is ignored.
                               if (note.name == ws::kDidActivateApplication) {
                                 store.frontmostChanged();
                               } else if (note.name == ws::kDidLaunchApplication ||
                                          note.name == ws::kDidTerminateApplication ||
                                          note.name == ws::kDidHideApplication ||
                                          note.name == ws::kDidUnhideApplication ||
                                          note.name == ws::kActiveSpaceDidChange) {
                                 store.appsChanged(note);
                               }
                             }))
      .release();
  mac.screens()
      .screenParametersChanged()
      .observe(base::weakCallback(weak, [](DockStore& store) { store.screensChanged(); }))
      .release();
  runningObserver_ = mac.workspace().runningApplicationsChanged().observe([weak] {
    // The work goes to the main queue, also when told on the main thread.
    base::Scheduler::current().post(base::Scheduler::current().mainThread(), [weak] {
      // The weak pointer is looked up here, not before the post, because the store can go away
      // while the work waits in the queue.
      if (DockStore* store = weak.get()) store->runningAppsChanged();
    });
  });

  // The observers are already in place: a change of the running apps reported during these reads
  // is posted to the main queue, so it is handled after the constructor has finished.
  reloadRunningApps();
  firstWindowRead();
  if (auto front = mac.workspace().frontmostApplication()) frontmostPID.set(LostPIDs::pid(*front));
  installSources();
}

DockStore::~DockStore() = default;

void DockStore::firstWindowRead() {
  // Runs synchronously, so the groups are built before the constructor returns. One `displays`
  // list serves both steps, which keeps the regrouping and the rebuild on the same screen
  // arrangement.
  WindowSnapshot::Full full = readFull();
  const std::vector<WindowInfo> front = WindowPresence::windowList(WindowPresence::kOnScreenList);
  const std::vector<platform::Screen> screens = platform::Platform::current().screens().screens();
  const std::vector<Display> displays = Display::all(screens);
  regroupWindows(std::move(full), front, screens, displays);
  rebuildGroups(displays);
}

void DockStore::installSources() {
  const base::WeakPtr<DockStore> weak = weakFactory_.weak();
  const base::RunLoop main = base::RunLoop::main();
  // The run loop keeps the timers and the model never stops them: once it
  // is gone their blocks find no model and do nothing.
  main.scheduleTimer(base::Seconds(0.5), true, [weak] {
    if (DockStore* store = weak.get()) store->pointerCheck();
  });

  const platform::EventMask mask = platform::eventMask(platform::EventType::leftMouseUp) |
                                   platform::eventMask(platform::EventType::keyDown);
  eventMonitor_ = platform::Platform::current().events().addGlobalMonitor(
      mask, [weak](const platform::Event& event) {
        DockStore* store = weak.get();
        if (!store) return;
        // A left mouse release always asks for a read, a key press only with Command held:
        // Command-W does, a plain W does not.
        if (event.type == platform::EventType::leftMouseUp ||
            (event.modifierFlags & platform::modifier::kCommand) != 0)
          store->readSoonAfterInput();
      });
  if (eventMonitor_)
    // Letting the model go leaves the monitor installed, as the Mac does
    // with a token that is released without a removal.
    eventMonitor_->leaveInstalled();
  else
    log().notice("no monitor of input in other apps; reads follow the timer");

  // pollBounces also needs a shared owner; the timer fires from the main run loop, after
  // construction on that thread is over. A tick that finds the last read still under way returns
  // at once, so slow reads skip ticks instead of piling up.
  main.scheduleTimer(base::Seconds(0.25), true, [weak] {
    if (DockStore* store = weak.get()) store->pollBounces();
  });
  main.scheduleTimer(base::Seconds(2.0), true, [weak] {
    if (DockStore* store = weak.get()) store->periodicRefresh();
  });
}

// Takes the entry out and hands back its frame, so a second call for the same id gets nothing
// unless it was added again. The frame is copied before the erase, which invalidates the iterator.
std::optional<base::Rect> DockStore::removeFlyingIn(const std::string& id) {
  std::optional<base::Rect> frame;
  flyingIn.edit([&](std::map<std::string, base::Rect>& entries) {
    if (auto it = entries.find(id); it != entries.end()) {
      frame = it->second;
      entries.erase(it);
    }
  });
  return frame;
}

// Keeps the order of the tiles and groups, and lists a group without items with empty `apps`.
DockStore::Sections DockStore::sections() const {
  Sections out;
  for (const DockItem& item : *pinnedItems) out.pinned.push_back(item.id);
  for (const DisplayGroup& group : *windowAppGroups) {
    Sections::Group g{group.slot.display, group.slot.space, {}};
    for (const DockItem& item : group.items) g.apps.push_back(item.id);
    out.groups.push_back(std::move(g));
  }
  for (const DockItem& item : *backgroundItems) out.background.push_back(item.id);
  return out;
}

// The first desktop leads and is not repeated: 3 with {5, 3, 7} gives {3, 5, 7}. Without one, the
// first entry is an empty slot and every Space is kept, since a number never equals an empty
// optional: {5, 7} gives {none, 5, 7}.
std::vector<std::optional<std::uint64_t>> displaySlots(std::optional<std::uint64_t> firstDesktop,
                                                       const std::vector<std::uint64_t>& spaces) {
  std::vector<std::optional<std::uint64_t>> out{firstDesktop};
  for (const std::uint64_t space : spaces)
    if (space != firstDesktop) out.emplace_back(space);
  return out;
}

}  // namespace strandle
