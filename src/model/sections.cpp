// Building the three sections every bar draws: the pinned tiles, the window
// apps in one group per display and Space slot, and the background apps.
// While the pointer is on a bar (or an app's flight runs) an app keeps its
// section and slots, so tiles hold still under the pointer; apps named in
// `regroupingIDs` and apps new to the bar are placed afresh.

#include <algorithm>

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
                                std::set<std::string>& usedIDs) {
  DockItem item;
  const std::string pidID = "pid:" + std::to_string(pid);
  item.id = app->bundleIdentifier().value_or(pidID);
  if (!usedIDs.insert(item.id).second) item.id = pidID;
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
  // 1.
  std::set<std::string> previousWindowIDs;
  std::map<std::string, SlotSet> previousSlots;
  for (const DisplayGroup& group : *windowAppGroups) {
    for (const DockItem& item : group.items) {
      previousWindowIDs.insert(item.id);
      previousSlots[item.id].insert(group.slot);
    }
  }
  std::set<std::string> previousBackgroundIDs;
  for (const DockItem& item : *backgroundItems) previousBackgroundIDs.insert(item.id);
  std::vector<std::uint32_t> connected;
  for (const Display& display : Display::all()) connected.push_back(display.id);

  // 2.
  std::set<std::string> usedIDs;
  std::vector<DockItem> windowApps;
  std::vector<DockItem> background;
  std::map<std::string, SlotSet> appSlots;
  for (std::size_t i = 0; i < running.size(); ++i) {
    const auto& app = running[i];
    const std::int32_t pid = LostPIDs::pid(*app);
    DockItem item = runningItem(app, pid, usedIDs);
    const bool wasWindowApp = previousWindowIDs.count(item.id) != 0;
    const bool kept = (wasWindowApp || previousBackgroundIDs.count(item.id)) &&
                      !regroupingIDs.count(item.id) &&
                      (isPointerOnBar || animator_.phase(pid).has_value());
    const bool isWindowApp =
        kept ? wasWindowApp : pid > 0 && (app->isHidden() || windowPIDs.count(pid) != 0);
    if (!isWindowApp) {
      background.push_back(std::move(item));
      continue;
    }
    std::optional<SlotSet> keptSlots;
    if (kept && !previousSlots.empty())
      if (auto it = previousSlots.find(item.id); it != previousSlots.end()) keptSlots = it->second;
    appSlots[item.id] = slots(pid, keptSlots, connected);
    windowApps.push_back(std::move(item));
  }
  std::set<std::string> windowIDs;
  for (const DockItem& item : windowApps) windowIDs.insert(item.id);

  // 3.
  std::erase_if(openedFromPinned, [&](const auto& entry) {
    return previousWindowIDs.count(entry.first) && !windowIDs.count(entry.first);
  });

  // 4.
  std::vector<const DockItem*> ordered;
  std::set<std::string> placed;
  for (const auto& [id, frame] : openedFromPinned) {
    if (placed.count(id)) continue;
    const auto it = std::find_if(windowApps.begin(), windowApps.end(),
                                 [&](const DockItem& item) { return item.id == id; });
    if (it == windowApps.end()) continue;
    ordered.push_back(&*it);
    placed.insert(id);
  }
  for (const DockItem& item : windowApps)
    if (!placed.count(item.id)) ordered.push_back(&item);

  // 5.
  std::map<std::string, base::Rect> newFlyingIn;
  for (const auto& [id, frame] : openedFromPinned)
    if (windowIDs.count(id) && !previousWindowIDs.count(id)) newFlyingIn.emplace(id, frame);
  flyingIn.set(std::move(newFlyingIn));

  // 6.
  std::set<std::string> backgroundIDs;
  for (const DockItem& item : background) backgroundIDs.insert(item.id);
  std::set<std::string> left;
  for (const std::string& id : previousWindowIDs)
    if (!windowIDs.count(id) && backgroundIDs.count(id)) left.insert(id);
  leftWindowApps.set(std::move(left));

  // 7.
  std::vector<DisplayGroup> groups;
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
      DisplayGroup group;
      for (const DockItem* item : ordered)
        if (appSlots[item->id].count(slot)) group.items.push_back(*item);
      if (group.items.empty()) continue;
      group.display = severalDisplays ? std::optional<std::uint32_t>(display) : std::nullopt;
      group.slot = slot;
      group.isRing = space.has_value() && (!first || *space != *first);
      groups.push_back(std::move(group));
    }
  }

  // 8.
  windowAppGroups.set(std::move(groups));
  groupedScreens = connected;
  backgroundItems.set(std::move(background));

  // 9.
  std::vector<DockItem> pinned;
  std::vector<std::string> pinnedOrder{kFinder};
  for (const std::string& id : pinnedIDs)
    if (id != kFinder) pinnedOrder.push_back(id);
  for (const std::string& id : pinnedOrder)
    if (auto item = pinnedItem(id)) pinned.push_back(std::move(*item));
  pinnedItems.set(std::move(pinned));

  // 10.
  std::set<std::string> current;
  for (const DockItem& item : *pinnedItems) current.insert(item.id);
  for (const DisplayGroup& group : *windowAppGroups)
    for (const DockItem& item : group.items) current.insert(item.id);
  for (const DockItem& item : *backgroundItems) current.insert(item.id);
  std::erase_if(icons, [&](const auto& entry) { return !current.count(entry.first); });
}

SlotSet DockStore::slots(std::int32_t pid, const std::optional<SlotSet>& kept,
                         const std::vector<std::uint32_t>& displays) const {
  const auto valid = [&](const SlotSet& candidate) {
    SlotSet out;
    for (const Slot& slot : candidate)
      if (isValidSlot(slot, displays)) out.insert(slot);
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
