// Building the three sections every bar draws: the pinned tiles, the window
// apps in one group per display and Space slot, and the background apps.
// While the pointer is on a bar (or an app's flight runs) an app keeps its
// section and slots, so tiles hold still under the pointer; apps named in
// `regroupingIDs` and apps new to the bar are placed afresh.

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "dock/display.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "system/lost_pids.h"
#include "system/window_presence.h"

namespace strandle {

std::string bundleDisplayName(const std::string& path) {
  std::string name = platform::Platform::current().fileSystem().displayName(path);
  const std::string extension = FileURL::fromPath(path).pathExtension();
  const std::string suffix = "." + extension;
  if (!extension.empty() && name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

namespace {

// A set of ids for one build: views ordered by their hash, so that neither
// a node per id is made nor the ids' long common prefixes compared in sorting.
class IdSet {
 public:
  void reserve(std::size_t n) { entries_.reserve(n); }
  void add(std::string_view id) { entries_.emplace_back(std::hash<std::string_view>{}(id), id); }
  // Made ready for `holds` once every id is added.
  void seal() {
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.first < b.first; });
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
  }
  bool holds(std::string_view id) const {
    const std::size_t hash = std::hash<std::string_view>{}(id);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                               [](const Entry& e, std::size_t h) { return e.first < h; });
    for (; it != entries_.end() && it->first == hash; ++it)
      if (it->second == id) return true;
    return false;
  }
  // Each id once at least (in no particular order).
  template <class F>
  void forEach(F&& f) const {
    for (const Entry& e : entries_) f(e.second);
  }

 private:
  using Entry = std::pair<std::size_t, std::string_view>;
  std::vector<Entry> entries_;
};

}  // namespace

void DockStore::runningItem(DockItem& item, const platform::RunningApplicationRef& app,
                            std::int32_t pid, const std::optional<std::string>& bundle,
                            std::vector<std::string_view>& usedIDs) {
  const auto pidID = [pid] { return "pid:" + std::to_string(pid); };
  if (bundle)
    item.id = *bundle;
  else
    item.id = pidID();
  // A taken id falls back to the pid, which is not noted as taken.
  const auto at = std::lower_bound(usedIDs.begin(), usedIDs.end(), std::string_view(item.id));
  if (at != usedIDs.end() && *at == item.id)
    item.id = pidID();
  else
    usedIDs.insert(at, item.id);
  item.url = app->bundleURL();
  if (auto name = app->localizedName())
    item.name = std::move(*name);
  else
    item.name = item.url ? bundleDisplayName(*item.url) : item.id;
  item.isPinned = item.id == kFinder ||
                  std::find(pinnedIDs.begin(), pinnedIDs.end(), item.id) != pinnedIDs.end();
  item.icon = cachedIcon(item.id, item.url, app);
  item.app = app;
}

void DockStore::rebuildGroups() {
  rebuildGroups(Display::all());
}

void DockStore::rebuildGroups(const std::vector<Display>& displays) {
  // The previous sections are read through views into the published values,
  // which stay as they are until step 8 publishes the new ones.
  // 1.
  IdSet previousWindowIDs;
  for (const DisplayGroup& group : *windowAppGroups)
    for (const DockItem& item : group.items) previousWindowIDs.add(item.id);
  previousWindowIDs.seal();
  // An app's slots at the last build, gathered only for an app that keeps them.
  const auto previousSlots = [this](const std::string& id) {
    SlotSet out;
    for (const DisplayGroup& group : *windowAppGroups)
      for (const DockItem& item : group.items)
        if (item.id == id) out.insert(group.slot);
    return out;
  };
  IdSet previousBackgroundIDs;
  previousBackgroundIDs.reserve(backgroundItems->size());
  for (const DockItem& item : *backgroundItems) previousBackgroundIDs.add(item.id);
  previousBackgroundIDs.seal();
  std::vector<std::uint32_t> connected;
  connected.reserve(displays.size());
  for (const Display& display : displays) connected.push_back(display.id);
  const auto wasWindowApp = [&](std::string_view id) { return previousWindowIDs.holds(id); };

  // 2. The running apps' tiles, made in the room of the last build's (a
  // build that runs inside this one finds none and makes its own).
  // `windowApps` and `background` index `tiles`; the slots of `windowApps[k]`
  // are `appSlots[slotStarts[k]]` up to `appSlots[slotStarts[k + 1]]`.
  std::vector<DockItem> tiles = std::move(runningTiles_);
  runningTiles_.clear();
  tiles.resize(running.size());
  std::vector<std::string_view> usedIDs;
  usedIDs.reserve(running.size());
  std::vector<std::size_t> windowApps;
  std::vector<std::size_t> background;
  std::vector<Slot> appSlots;
  std::vector<std::size_t> slotStarts{0};
  // The bundle identifiers, and the first running app of each (its index), for the pinned tiles.
  std::vector<std::optional<std::string>> bundles(running.size());
  std::vector<std::pair<std::string_view, std::size_t>> byBundle;
  windowApps.reserve(running.size());
  background.reserve(running.size());
  appSlots.reserve(running.size() * 2);
  slotStarts.reserve(running.size() + 1);
  byBundle.reserve(running.size());
  for (std::size_t i = 0; i < running.size(); ++i) {
    const auto& app = running[i];
    // A pid the workspace gave is the app's for its life; a lost one is looked for again.
    const std::int32_t pid =
        i < runningPIDs.size() && runningPIDs[i] > 0 ? runningPIDs[i] : LostPIDs::pid(*app);
    bundles[i] = app->bundleIdentifier();
    DockItem& item = tiles[i];
    runningItem(item, app, pid, bundles[i], usedIDs);
    if (bundles[i]) byBundle.emplace_back(*bundles[i], i);
    const bool wasWindow = wasWindowApp(item.id);
    const bool kept = (wasWindow || previousBackgroundIDs.holds(item.id)) &&
                      !regroupingIDs.count(item.id) &&
                      (isPointerOnBar || animator_->phase(pid).has_value());
    const bool isWindowApp =
        kept ? wasWindow : pid > 0 && (windowPIDs.count(pid) != 0 || app->isHidden());
    if (!isWindowApp) {
      background.push_back(i);
      continue;
    }
    std::optional<SlotSet> keptSlots;
    if (kept && wasWindow) keptSlots = previousSlots(item.id);
    slots(pid, keptSlots, connected, appSlots);
    slotStarts.push_back(appSlots.size());
    windowApps.push_back(i);
  }
  // The first app of each bundle identifier: sorted by identifier, then by index.
  std::sort(byBundle.begin(), byBundle.end());
  const auto firstOfBundle = [&](std::string_view bundle) -> platform::RunningApplicationRef {
    const auto it = std::lower_bound(byBundle.begin(), byBundle.end(),
                                     std::pair<std::string_view, std::size_t>(bundle, 0));
    return it != byBundle.end() && it->first == bundle ? running[it->second] : nullptr;
  };
  IdSet windowIDs;
  windowIDs.reserve(windowApps.size());
  for (const std::size_t index : windowApps) windowIDs.add(tiles[index].id);
  windowIDs.seal();

  // 3.
  std::erase_if(openedFromPinned, [&](const auto& entry) {
    return wasWindowApp(entry.first) && !windowIDs.holds(entry.first);
  });

  // 4. Positions in `windowApps`: apps opened from a pinned tile first.
  std::vector<std::size_t> ordered;
  ordered.reserve(windowApps.size());
  std::vector<bool> placed(windowApps.size(), false);
  for (const auto& [id, frame] : openedFromPinned) {
    const auto it = std::find_if(windowApps.begin(), windowApps.end(),
                                 [&](std::size_t index) { return tiles[index].id == id; });
    if (it == windowApps.end()) continue;
    const auto position = static_cast<std::size_t>(it - windowApps.begin());
    if (placed[position]) continue;
    ordered.push_back(position);
    placed[position] = true;
  }
  for (std::size_t k = 0; k < windowApps.size(); ++k)
    if (!placed[k]) ordered.push_back(k);

  // 5.
  std::map<std::string, base::Rect> newFlyingIn;
  for (const auto& [id, frame] : openedFromPinned)
    if (windowIDs.holds(id) && !wasWindowApp(id)) newFlyingIn.emplace(id, frame);
  flyingIn.set(std::move(newFlyingIn));

  // 6.
  IdSet backgroundIDs;
  backgroundIDs.reserve(background.size());
  for (const std::size_t index : background) backgroundIDs.add(tiles[index].id);
  backgroundIDs.seal();
  std::set<std::string> left;
  previousWindowIDs.forEach([&](std::string_view id) {
    if (!windowIDs.holds(id) && backgroundIDs.holds(id)) left.emplace(id);
  });
  leftWindowApps.set(std::move(left));

  // 7. The groups in the displays' slot order, each slot's apps in `ordered`
  // order. The slots are few and known before the apps are placed: each
  // app's slots are counted into their slot's run in rank order (a stable
  // bucketing), so no comparison sort runs over every (app, slot).
  struct Planned {
    std::optional<std::uint32_t> display;
    Slot slot;
    bool isRing = false;
    // The slot's bucket: its run of `bySlot`.
    std::size_t bucket = 0;
    std::size_t first = 0;
    std::size_t last = 0;
  };
  std::vector<Planned> planned;
  // (slot, bucket) by slot; a slot planned twice shares its bucket.
  std::vector<std::pair<Slot, std::size_t>> buckets;
  const bool severalDisplays = connected.size() >= 2;
  for (const std::uint32_t display : connected) {
    std::optional<std::uint64_t> first;
    std::vector<std::optional<std::uint64_t>> slotSpaces{std::nullopt};
    if (spaceMap) {
      if (auto it = spaceMap->firstDesktops.find(display); it != spaceMap->firstDesktops.end())
        first = it->second;
      if (auto it = spaceMap->spaces.find(display); it != spaceMap->spaces.end())
        slotSpaces = displaySlots(first, it->second);
    }
    for (const auto& space : slotSpaces) {
      const Slot slot{display, space};
      const auto known = std::find_if(buckets.begin(), buckets.end(),
                                      [&](const auto& b) { return b.first == slot; });
      const std::size_t bucket = known != buckets.end() ? known->second : buckets.size();
      if (known == buckets.end()) buckets.emplace_back(slot, bucket);
      planned.push_back({severalDisplays ? std::optional<std::uint32_t>(display) : std::nullopt,
                         slot, space.has_value() && (!first || *space != *first), bucket});
    }
  }
  const std::size_t unplanned = buckets.size();
  std::sort(buckets.begin(), buckets.end(),
            [](const auto& a, const auto& b) { return SlotLess{}(a.first, b.first); });
  const auto bucketOf = [&](const Slot& slot) {
    const auto it =
        std::lower_bound(buckets.begin(), buckets.end(), slot,
                         [](const auto& b, const Slot& s) { return SlotLess{}(b.first, s); });
    return it != buckets.end() && it->first == slot ? it->second : unplanned;
  };
  std::vector<std::size_t> appBuckets(appSlots.size());
  std::vector<std::size_t> starts(unplanned + 2, 0);
  for (std::size_t s = 0; s < appSlots.size(); ++s) {
    appBuckets[s] = bucketOf(appSlots[s]);
    ++starts[appBuckets[s] + 1];
  }
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  // Positions in `windowApps`, each slot's run in rank order.
  std::vector<std::size_t> bySlot(appSlots.size());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (const std::size_t k : ordered)
    for (std::size_t s = slotStarts[k]; s < slotStarts[k + 1]; ++s)
      bySlot[next[appBuckets[s]]++] = k;
  // A slot without apps makes no group.
  std::vector<bool> grouped(windowApps.size(), false);
  std::size_t kept = 0;
  for (Planned& plan : planned) {
    plan.first = starts[plan.bucket];
    plan.last = starts[plan.bucket + 1];
    if (plan.first == plan.last) continue;
    for (std::size_t at = plan.first; at < plan.last; ++at) grouped[bySlot[at]] = true;
    planned[kept++] = plan;
  }
  planned.resize(kept);
  const auto tileAt = [&](std::size_t at) -> const DockItem& {
    return tiles[windowApps[bySlot[at]]];
  };

  // 8. Both lists are written and told on every build; one equal to what is
  // published is written by keeping it (no copy).
  const auto samePlan = [&] {
    const std::vector<DisplayGroup>& current = *windowAppGroups;
    if (current.size() != planned.size()) return false;
    for (std::size_t g = 0; g < planned.size(); ++g) {
      const DisplayGroup& group = current[g];
      const Planned& plan = planned[g];
      if (group.display != plan.display || !(group.slot == plan.slot) ||
          group.isRing != plan.isRing || group.items.size() != plan.last - plan.first)
        return false;
      for (std::size_t i = 0; i < group.items.size(); ++i)
        if (!drawsAlike(group.items[i], tileAt(plan.first + i))) return false;
    }
    return true;
  };
  if (samePlan()) {
    windowAppGroups.setSame();
  } else {
    std::vector<DisplayGroup> groups;
    groups.reserve(planned.size());
    for (const Planned& plan : planned) {
      DisplayGroup group;
      group.display = plan.display;
      group.slot = plan.slot;
      group.isRing = plan.isRing;
      group.items.reserve(plan.last - plan.first);
      for (std::size_t at = plan.first; at < plan.last; ++at) group.items.push_back(tileAt(at));
      groups.push_back(std::move(group));
    }
    windowAppGroups.set(std::move(groups));
  }
  groupedScreens = connected;
  const bool sameBackground = std::equal(
      backgroundItems->begin(), backgroundItems->end(), background.begin(), background.end(),
      [&](const DockItem& item, std::size_t index) { return drawsAlike(item, tiles[index]); });
  if (sameBackground) {
    backgroundItems.setSame();
  } else {
    std::vector<DockItem> items;
    items.reserve(background.size());
    for (const std::size_t index : background) items.push_back(tiles[index]);
    backgroundItems.set(std::move(items));
  }

  // 9.
  std::vector<DockItem> pinned;
  std::vector<std::string> pinnedOrder{kFinder};
  for (const std::string& id : pinnedIDs)
    if (id != kFinder) pinnedOrder.push_back(id);
  for (const std::string& id : pinnedOrder)
    if (auto item = pinnedItem(id, firstOfBundle(id))) pinned.push_back(std::move(*item));
  pinnedItems.set(std::move(pinned));

  // 10.
  IdSet current;
  current.reserve(pinnedItems->size() + windowApps.size() + backgroundItems->size());
  for (const DockItem& item : *pinnedItems) current.add(item.id);
  for (std::size_t k = 0; k < windowApps.size(); ++k)
    if (grouped[k]) current.add(tiles[windowApps[k]].id);
  for (const DockItem& item : *backgroundItems) current.add(item.id);
  current.seal();
  std::erase_if(icons, [&](const auto& entry) { return !current.holds(entry.first); });
  // Only the room is kept: no app or picture is held past the build.
  for (DockItem& tile : tiles) {
    tile.app.reset();
    tile.icon.image = nullptr;
  }
  runningTiles_ = std::move(tiles);
}

void DockStore::slots(std::int32_t pid, const std::optional<SlotSet>& kept,
                      const std::vector<std::uint32_t>& displays, std::vector<Slot>& out) const {
  // The valid slots of `candidate` added in order; false when none is.
  const auto addValid = [&](const SlotSet& candidate) {
    const std::size_t before = out.size();
    for (const Slot& slot : candidate)
      if (isValidSlot(slot, displays)) out.push_back(slot);
    return out.size() != before;
  };
  if (kept && addValid(*kept)) return;
  if (auto it = seenSlots.find(pid); it != seenSlots.end())
    if (addValid(it->second)) return;
  const SlotSet first = firstDesktopSlots(this->displays(pid, displays));
  out.insert(out.end(), first.begin(), first.end());
}

bool DockStore::isValidSlot(const Slot& slot, const std::vector<std::uint32_t>& displays) const {
  if (std::find(displays.begin(), displays.end(), slot.display) == displays.end()) return false;
  if (spaceMap) {
    if (auto it = spaceMap->spaces.find(slot.display); it != spaceMap->spaces.end())
      return slot.space &&
             std::find(it->second.begin(), it->second.end(), *slot.space) != it->second.end();
  }
  return !slot.space;
}

std::set<std::uint32_t> DockStore::displays(std::int32_t pid,
                                            const std::vector<std::uint32_t>& connected) const {
  const auto isConnected = [&](std::uint32_t d) {
    return std::find(connected.begin(), connected.end(), d) != connected.end();
  };
  std::set<std::uint32_t> out;
  if (auto it = windowDisplays.find(pid); it != windowDisplays.end())
    for (const std::uint32_t d : it->second)
      if (isConnected(d)) out.insert(d);
  if (!out.empty()) return out;
  const std::uint32_t main = platform::Platform::current().windowServer().mainDisplayID();
  if (isConnected(main)) return {main};
  // With no screen at all there is no group to hold the app.
  if (!connected.empty()) return {connected.front()};
  return {};
}

SlotSet DockStore::firstDesktopSlots(const std::set<std::uint32_t>& displays) const {
  SlotSet out;
  for (const std::uint32_t display : displays) {
    std::optional<std::uint64_t> space;
    if (spaceMap)
      if (auto it = spaceMap->firstDesktops.find(display); it != spaceMap->firstDesktops.end())
        space = it->second;
    out.insert(Slot{display, space});
  }
  return out;
}

}  // namespace strandle
