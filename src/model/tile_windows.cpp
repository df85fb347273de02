// The windows of one app tile: which of the app's windows belong to the
// tile's display and Space, the windows on Spaces nobody is looking at (built
// from the last window read and the Space map, with the elements found so
// far), and the background look-up of those elements when the pointer comes
// over a tile.

#include <algorithm>

#include "base/main_thread.h"
#include "dock/display.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "system/lost_pids.h"

namespace strandle {

namespace {

// Resolves each record off the main thread; what was not found is left out.
base::Task<std::vector<AppWindow>> resolveAll(std::vector<AppWindow> pending) {
  std::vector<AppWindow> found;
  for (const AppWindow& window : pending)
    if (auto resolved = WindowPresence::resolve(window)) found.push_back(std::move(*resolved));
  co_return found;
}

base::Task<void> reach(base::WeakPtr<DockStore> weak, std::vector<AppWindow> pending) {
  const auto lookup = base::detached(base::QoS::userInitiated, resolveAll(pending));
  const std::vector<AppWindow> found = co_await lookup.value();
  DockStore* store = weak.get();
  if (!store) co_return;
  // A window not found is left out of both: the next hover looks it up again
  // (Accessibility may have been granted meanwhile).
  for (const AppWindow& window : pending) store->reachingWindows.erase(window.id);
  for (const AppWindow& window : found) {
    if (window.element)
      store->reachedWindows[window.id] = *window.element;
    else
      store->reachedWindows.erase(window.id);
  }
}

bool holds(const DisplayGroup& group, const std::string& id) {
  return std::any_of(group.items.begin(), group.items.end(),
                     [&](const DockItem& i) { return i.id == id; });
}

}  // namespace

std::vector<AppWindow> DockStore::windows(const DockItem& item, const DisplayGroup* group,
                                          const std::vector<AppWindow>& list) const {
  if (!group) return list;
  std::vector<const DisplayGroup*> itemGroups;
  for (const DisplayGroup& g : *windowAppGroups)
    if (holds(g, item.id)) itemGroups.push_back(&g);
  std::set<std::uint32_t> itemDisplays;
  for (const DisplayGroup* g : itemGroups)
    if (g->display) itemDisplays.insert(*g->display);
  std::vector<const DisplayGroup*> sameDisplay;
  std::set<std::uint64_t> sameDisplaySpaces;
  for (const DisplayGroup* g : itemGroups) {
    if (g->slot.display != group->slot.display) continue;
    sameDisplay.push_back(g);
    if (g->slot.space) sameDisplaySpaces.insert(*g->slot.space);
  }
  const bool isFirstOfDisplay = !sameDisplay.empty() && sameDisplay.front()->id() == group->id();

  const std::vector<Display> displays = Display::all();
  std::vector<AppWindow> kept;
  for (const AppWindow& w : list) {
    const auto d = Display::best(w.frame, displays);
    // It belongs to the app's group on that other display.
    if (group->display && d && *d != *group->display && itemDisplays.count(*d)) continue;
    if (!group->slot.space) {
      kept.push_back(w);
      continue;
    }
    if (spaceMap && !spaceMap->windowSpaces.empty()) {
      const auto entry = spaceMap->windowSpaces.find(w.id);
      if (entry != spaceMap->windowSpaces.end() && !entry->second.empty()) {
        std::uint64_t s = entry->second.front();
        if (d && entry->second.size() > 1)
          if (const auto first = spaceMap->firstDesktops.find(*d);
              first != spaceMap->firstDesktops.end())
            s = first->second;
        if (sameDisplaySpaces.count(s)) {
          if (s == *group->slot.space) kept.push_back(w);
          continue;
        }
      }
    }
    // A window whose Space is none of the app's here counts for its first group.
    if (isFirstOfDisplay) kept.push_back(w);
  }
  return kept;
}

std::vector<AppWindow> DockStore::windows(std::int32_t pid,
                                          std::optional<std::uint64_t> space) const {
  std::vector<AppWindow> out;
  if (!space || !spaceMap || spaceMap->shown.count(*space)) return out;
  const auto numbers = spaceMap->windows.find(*space);
  if (numbers == spaceMap->windows.end()) return out;
  for (const std::uint32_t number : numbers->second) {
    const auto spaces = spaceMap->windowSpaces.find(number);
    if (spaces == spaceMap->windowSpaces.end() ||
        spaces->second != std::vector<std::uint64_t>{*space})
      continue;
    const auto candidate = std::find_if(
        latestWindows.begin(), latestWindows.end(),
        [&](const WindowInfo& w) { return w.id == number && w.pid == pid && !w.title.empty(); });
    if (candidate == latestWindows.end()) continue;
    AppWindow window;
    window.id = number;
    if (const auto reached = reachedWindows.find(number); reached != reachedWindows.end())
      window.element = reached->second;
    window.pid = pid;
    window.title = candidate->title;
    window.frame = candidate->bounds;
    window.isOnOtherSpace = true;
    out.push_back(std::move(window));
  }
  return out;
}

std::vector<AppWindow> DockStore::windowsOnDisplay(std::int32_t pid) const {
  std::vector<AppWindow> out;
  if (!spaceMap) return out;
  std::vector<std::uint64_t> spaces;
  for (const Display& display : Display::all()) {
    const auto listed = spaceMap->spaces.find(display.id);
    if (listed == spaceMap->spaces.end()) continue;
    for (const std::uint64_t space : listed->second)
      if (std::find(spaces.begin(), spaces.end(), space) == spaces.end()) spaces.push_back(space);
  }
  for (const std::uint64_t space : spaces) {
    auto some = windows(pid, space);
    out.insert(out.end(), std::make_move_iterator(some.begin()),
               std::make_move_iterator(some.end()));
  }
  return out;
}

void DockStore::prepareHover(const DockItem& item, const DisplayGroup* group) {
  expectMainThread("DockStore.prepareHover");
  if (!item.app) return;
  animator_->prepare(item.app);
  const std::int32_t pid = LostPIDs::pid(*item.app);
  std::vector<AppWindow> pending;
  for (AppWindow& window : windows(pid, group ? group->slot.space : std::nullopt))
    if (!window.element && !reachingWindows.count(window.id)) pending.push_back(std::move(window));
  if (pending.empty()) return;
  for (const AppWindow& window : pending) reachingWindows.insert(window.id);
  base::runOnMain(reach(weakFactory_.weak(), std::move(pending)));
}

}  // namespace strandle
