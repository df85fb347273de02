// Building the three sections every bar draws: the pinned tiles, the window
// apps in one group per display and Space slot, and the background apps.
// While the pointer is on a bar (or an app's flight runs) an app keeps its
// section and slots, so tiles hold still under the pointer; apps named in
// `regroupingIDs` and apps new to the bar are placed afresh.

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "dock/display.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "system/lost_pids.h"
#include "system/window_presence.h"

namespace strandle {

namespace {}  // namespace

std::string bundleDisplayName(const std::string& path) {
  std::string name = platform::Platform::current().fileSystem().displayName(path);
  const std::string extension = FileURL::fromPath(path).pathExtension();
  const std::string suffix = "." + extension;
  if (!extension.empty() && name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

DockItem DockStore::runningItem(const platform::RunningApplicationRef& app, std::int32_t pid,
                                const std::optional<std::string>& bundle,
                                std::set<std::string>& usedIDs) {
  DockItem item;
  const auto pidID = [pid] { return "pid:" + std::to_string(pid); };
  item.id = bundle ? *bundle : pidID();
  if (!usedIDs.insert(item.id).second) item.id = pidID();
  item.url = app->bundleURL();
  if (auto name = app->localizedName())
    item.name = *name;
  else
    item.name = item.url ? bundleDisplayName(*item.url) : item.id;
  item.isPinned = item.id == kFinder ||
                  std::find(pinnedIDs.begin(), pinnedIDs.end(), item.id) != pinnedIDs.end();
  item.icon = icon(item.id, item.url, app);
  item.app = app;
  return item;
}

void DockStore::rebuildGroups() {
  rebuildGroups(Display::all());
}

void DockStore::rebuildGroups(const std::vector<Display>& displays) {
  // The previous sections are read through views into the published values,
  // which stay as they are until step 8 publishes the new ones.
  // 1.
  std::unordered_set<std::string_view> previousWindowIDs;
  for (const DisplayGroup& group : *windowAppGroups)
    for (const DockItem& item : group.items) previousWindowIDs.insert(item.id);
  // An app's slots at the last build, gathered only for an app that keeps them.
  const auto previousSlots = [this](const std::string& id) {
    SlotSet out;
    for (const DisplayGroup& group : *windowAppGroups)
      for (const DockItem& item : group.items)
        if (item.id == id) out.insert(group.slot);
    return out;
  };
  std::unordered_set<std::string_view> previousBackgroundIDs;
  for (const DockItem& item : *backgroundItems) previousBackgroundIDs.insert(item.id);
  std::vector<std::uint32_t> connected;
  connected.reserve(displays.size());
  for (const Display& display : displays) connected.push_back(display.id);
  const auto wasWindowApp = [&](const std::string& id) { return previousWindowIDs.count(id) != 0; };

  // 2. The running apps' tiles; `appSlots[i]` holds the slots of `windowApps[i]`.
  std::set<std::string> usedIDs;
  std::vector<DockItem> windowApps;
  std::vector<DockItem> background;
  std::vector<SlotSet> appSlots;
  // The first running app of each bundle identifier, for the pinned tiles.
  std::unordered_map<std::string, platform::RunningApplicationRef> byBundle;
  windowApps.reserve(running.size());
  background.reserve(running.size());
  appSlots.reserve(running.size());
  for (std::size_t i = 0; i < running.size(); ++i) {
    const auto& app = running[i];
    // A pid the workspace gave is the app's for its life; a lost one is looked for again.
    const std::int32_t pid =
        i < runningPIDs.size() && runningPIDs[i] > 0 ? runningPIDs[i] : LostPIDs::pid(*app);
    std::optional<std::string> bundle = app->bundleIdentifier();
    DockItem item = runningItem(app, pid, bundle, usedIDs);
    if (bundle) byBundle.try_emplace(std::move(*bundle), app);
    const bool wasWindow = wasWindowApp(item.id);
    const bool kept = (wasWindow || previousBackgroundIDs.count(item.id)) &&
                      !regroupingIDs.count(item.id) &&
                      (isPointerOnBar || animator_.phase(pid).has_value());
    const bool isWindowApp =
        kept ? wasWindow : pid > 0 && (windowPIDs.count(pid) != 0 || app->isHidden());
    if (!isWindowApp) {
      background.push_back(std::move(item));
      continue;
    }
    std::optional<SlotSet> keptSlots;
    if (kept && wasWindow) keptSlots = previousSlots(item.id);
    appSlots.push_back(slots(pid, keptSlots, connected));
    windowApps.push_back(std::move(item));
  }
  std::unordered_set<std::string_view> windowIDs;
  for (const DockItem& item : windowApps) windowIDs.insert(item.id);

  // 3.
  std::erase_if(openedFromPinned, [&](const auto& entry) {
    return wasWindowApp(entry.first) && !windowIDs.count(entry.first);
  });

  // 4. Indices into `windowApps`: apps opened from a pinned tile first.
  std::vector<std::size_t> ordered;
  std::vector<bool> placed(windowApps.size(), false);
  for (const auto& [id, frame] : openedFromPinned) {
    const auto it = std::find_if(windowApps.begin(), windowApps.end(),
                                 [&](const DockItem& item) { return item.id == id; });
    if (it == windowApps.end()) continue;
    const auto index = static_cast<std::size_t>(it - windowApps.begin());
    if (placed[index]) continue;
    ordered.push_back(index);
    placed[index] = true;
  }
  for (std::size_t i = 0; i < windowApps.size(); ++i)
    if (!placed[i]) ordered.push_back(i);

  // 5.
  std::map<std::string, base::Rect> newFlyingIn;
  for (const auto& [id, frame] : openedFromPinned)
    if (windowIDs.count(id) && !wasWindowApp(id)) newFlyingIn.emplace(id, frame);
  flyingIn.set(std::move(newFlyingIn));

  // 6.
  std::unordered_set<std::string_view> backgroundIDs;
  for (const DockItem& item : background) backgroundIDs.insert(item.id);
  std::set<std::string> left;
  for (const std::string_view id : previousWindowIDs)
    if (!windowIDs.count(id) && backgroundIDs.count(id)) left.emplace(id);
  leftWindowApps.set(std::move(left));

  // 7. Each slot's apps in `ordered` order, then the groups in slot order.
  std::unordered_map<Slot, std::vector<std::size_t>> slotApps;
  for (const std::size_t index : ordered)
    for (const Slot& slot : appSlots[index]) slotApps[slot].push_back(index);
  struct Planned {
    std::optional<std::uint32_t> display;
    Slot slot;
    bool isRing = false;
    const std::vector<std::size_t>* apps = nullptr;
  };
  std::vector<Planned> planned;
  std::vector<bool> grouped(windowApps.size(), false);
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
      const auto apps = slotApps.find(slot);
      if (apps == slotApps.end()) continue;
      for (const std::size_t index : apps->second) grouped[index] = true;
      planned.push_back({severalDisplays ? std::optional<std::uint32_t>(display) : std::nullopt,
                         slot, space.has_value() && (!first || *space != *first), &apps->second});
    }
  }

  // 8. The groups are copied out only when they differ from those published:
  // an equal result is neither stored nor told.
  const auto samePlan = [&] {
    const std::vector<DisplayGroup>& current = *windowAppGroups;
    if (current.size() != planned.size()) return false;
    for (std::size_t g = 0; g < planned.size(); ++g) {
      const DisplayGroup& group = current[g];
      const Planned& plan = planned[g];
      if (group.display != plan.display || !(group.slot == plan.slot) ||
          group.isRing != plan.isRing || group.items.size() != plan.apps->size())
        return false;
      for (std::size_t i = 0; i < group.items.size(); ++i)
        if (!(group.items[i] == windowApps[(*plan.apps)[i]])) return false;
    }
    return true;
  };
  if (!samePlan()) {
    std::vector<DisplayGroup> groups;
    groups.reserve(planned.size());
    for (const Planned& plan : planned) {
      DisplayGroup group;
      group.display = plan.display;
      group.slot = plan.slot;
      group.isRing = plan.isRing;
      group.items.reserve(plan.apps->size());
      for (const std::size_t index : *plan.apps) group.items.push_back(windowApps[index]);
      groups.push_back(std::move(group));
    }
    windowAppGroups.set(std::move(groups));
  }
  groupedScreens = connected;
  backgroundItems.set(std::move(background));

  // 9.
  std::vector<DockItem> pinned;
  std::vector<std::string> pinnedOrder{kFinder};
  for (const std::string& id : pinnedIDs)
    if (id != kFinder) pinnedOrder.push_back(id);
  for (const std::string& id : pinnedOrder) {
    const auto app = byBundle.find(id);
    if (auto item = pinnedItem(id, app == byBundle.end() ? nullptr : app->second))
      pinned.push_back(std::move(*item));
  }
  pinnedItems.set(std::move(pinned));

  // 10.
  std::unordered_set<std::string_view> current;
  for (const DockItem& item : *pinnedItems) current.insert(item.id);
  for (std::size_t i = 0; i < windowApps.size(); ++i)
    if (grouped[i]) current.insert(windowApps[i].id);
  for (const DockItem& item : *backgroundItems) current.insert(item.id);
  std::erase_if(icons, [&](const auto& entry) { return !current.count(entry.first); });
}

SlotSet DockStore::slots(std::int32_t pid, const std::optional<SlotSet>& kept,
                         const std::vector<std::uint32_t>& displays) const {
  const auto valid = [&](const SlotSet& candidate) {
    SlotSet out;
    for (const Slot& slot : candidate)
      if (isValidSlot(slot, displays)) out.insert(out.end(), slot);  // in order: no search
    return out;
  };
  if (kept)
    if (SlotSet v = valid(*kept); !v.empty()) return v;
  if (auto it = seenSlots.find(pid); it != seenSlots.end())
    if (SlotSet v = valid(it->second); !v.empty()) return v;
  return firstDesktopSlots(this->displays(pid, displays));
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
