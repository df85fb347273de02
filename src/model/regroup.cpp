// Regrouping after a full window read: on which displays and Spaces each
// running app has windows, which display and Space hold its front window,
// and which screens are taken by full screen. Only a change of what decides
// the grouping (apps with windows, their displays, their slots, the Space
// layout) is reported, and logged in one line.

#include <algorithm>

#include "dock/display.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "system/lost_pids.h"
#include "system/space_switch_log.h"
#include "system/window_presence.h"

namespace strandle {

namespace {

// An equal entry is left as it is: most ticks change nothing, and a
// comparison makes no node.
template <class Map>
void mergeOver(Map& into, const Map& newer) {
  for (const auto& [key, value] : newer) {
    const auto it = into.lower_bound(key);
    if (it == into.end() || it->first != key)
      into.emplace_hint(it, key, value);
    else if (!(it->second == value))
      it->second = value;
  }
}

std::string joined(std::vector<std::string> parts) {
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return "[" + out + "]";
}

std::string describe(const std::set<std::uint32_t>* displays) {
  if (!displays) return "none";
  std::vector<std::string> parts;
  for (const std::uint32_t d : *displays) parts.push_back(std::to_string(d));
  return joined(std::move(parts));
}

std::string describe(const SlotSet* slots) {
  if (!slots) return "none";
  std::vector<std::string> parts;
  for (const Slot& s : *slots)
    parts.push_back(std::to_string(s.display) + ":" +
                    (s.space ? std::to_string(*s.space) : std::string("-")));
  return joined(std::move(parts));
}

template <class Map>
const typename Map::mapped_type* entry(const Map& map, std::int32_t pid) {
  const auto it = map.find(pid);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

bool DockStore::regroupWindows(WindowSnapshot::Full full, const std::vector<WindowInfo>& front,
                               const std::vector<platform::Screen>& screens,
                               const std::vector<Display>& displays) {
  // 1. Pids the workspace did not give are looked for again.
  for (std::size_t i = 0; i < runningPIDs.size() && i < running.size(); ++i)
    if (runningPIDs[i] <= 0) runningPIDs[i] = LostPIDs::pid(*running[i]);

  // 2.
  const std::set<std::int32_t> pids(runningPIDs.begin(), runningPIDs.end());
  const std::optional<SpaceMap>& map = full.spaceMap;
  const std::vector<WindowInfo>& windows = full.windows;
  const auto known = [&map](std::uint32_t window) {
    return map && map->windowSpaces.count(window) != 0;
  };

  // 3, 4.
  WindowPresence::Presence presence = WindowPresence::fullScreenState(
      windows, pids, known, screens, displays, full.fullScreenDisplays);
  if (!(presence.fullScreen == fullScreen)) {
    fullScreen = presence.fullScreen;
    if (onFullScreenChange) onFullScreenChange(fullScreen);
  }

  // 5, 6.
  const bool severalScreens = screens.size() >= 2;
  frontDisplays.set(severalScreens ? WindowPresence::displaysOfApps(front, pids, displays)
                                   : std::map<std::int32_t, std::uint32_t>{});
  frontSpaces.set(map ? frontSpacesOf(front, pids, *map, displays)
                      : std::map<std::int32_t, std::uint64_t>{});

  // 7, 8.
  const bool spaceChanged =
      spaceMap.has_value() != map.has_value() ||
      (map && (spaceMap->spaces != map->spaces || spaceMap->firstDesktops != map->firstDesktops));

  // 9.
  if (!reachedWindows.empty()) {
    std::set<std::uint32_t> ids;
    for (const WindowInfo& w : windows) ids.insert(w.id);
    std::erase_if(reachedWindows, [&](const auto& e) { return !ids.count(e.first); });
  }

  // 10 to 12.
  std::map<std::int32_t, SlotSet> newSlots;
  if (map) newSlots = windowSlotsOf(windows, pids, *map, displays);
  mergeOver(seenSlots, newSlots);
  mergeOver(seenDisplays, presence.onScreenDisplays);
  std::map<std::int32_t, std::set<std::uint32_t>> newDisplays = std::move(presence.otherDisplays);
  mergeOver(newDisplays, seenDisplays);
  // The read becomes the model's (step 8); `map` and `windows` are not read after this.
  spaceMap = std::move(full.spaceMap);
  latestWindows = std::move(full.windows);

  // 13, 14.
  const bool changed = presence.pids != windowPIDs || newDisplays != windowDisplays ||
                       newSlots != windowSlots || spaceChanged;
  if (!changed) return false;
  SpaceSwitchLog::note(
      "windows",
      "icons regroup: " + regroupDescription(windowPIDs, presence.pids, windowDisplays, newDisplays,
                                             windowSlots, newSlots, spaceChanged),
      SwitchClock::Kind::within);
  windowPIDs = std::move(presence.pids);
  windowDisplays = std::move(newDisplays);
  windowSlots = std::move(newSlots);
  return true;
}

std::map<std::int32_t, std::uint64_t> DockStore::frontSpacesOf(
    const std::vector<WindowInfo>& front, const std::set<std::int32_t>& pids, const SpaceMap& map,
    const std::vector<Display>& displays) {
  std::map<std::int32_t, std::uint64_t> out;
  for (const WindowInfo& window : front) {
    if (!pids.count(window.pid) || out.count(window.pid)) continue;
    const auto spaces = map.windowSpaces.find(window.id);
    if (spaces == map.windowSpaces.end() || spaces->second.empty()) continue;
    const std::optional<std::uint32_t> display = Display::best(window.bounds, displays);
    std::uint64_t space = spaces->second.front();
    if (spaces->second.size() > 1 && display) {
      if (const auto first = map.firstDesktops.find(*display); first != map.firstDesktops.end())
        space = first->second;
    }
    out[window.pid] = space;
  }
  return out;
}

std::map<std::int32_t, SlotSet> DockStore::windowSlotsOf(const std::vector<WindowInfo>& windows,
                                                         const std::set<std::int32_t>& pids,
                                                         const SpaceMap& map,
                                                         const std::vector<Display>& displays) {
  // (pid, slot) pairs first, then each pid's set built in order in one go.
  std::vector<std::pair<std::int32_t, Slot>> found;
  found.reserve(windows.size());
  for (const WindowInfo& window : windows) {
    if (!window.isOnScreen && window.title.empty()) continue;
    const auto spaces = map.windowSpaces.find(window.id);
    if (spaces == map.windowSpaces.end() || spaces->second.empty()) continue;
    if (!pids.count(window.pid)) continue;
    std::optional<std::uint32_t> display;
    if (const auto owner = map.owners.find(spaces->second.front()); owner != map.owners.end())
      display = owner->second;
    else
      display = Display::best(window.bounds, displays);
    if (!display) continue;
    // As `SpaceMap::space` files it: several Spaces go under the display's first desktop.
    std::optional<std::uint64_t> space = spaces->second.front();
    if (spaces->second.size() > 1)
      if (const auto first = map.firstDesktops.find(*display); first != map.firstDesktops.end())
        space = first->second;
    found.emplace_back(window.pid, Slot{*display, space});
  }
  const auto less = [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return SlotLess{}(a.second, b.second);
  };
  std::sort(found.begin(), found.end(), less);
  std::map<std::int32_t, SlotSet> out;
  for (const auto& [pid, slot] : found) {
    if (out.empty() || std::prev(out.end())->first != pid)
      out.emplace_hint(out.end(), pid, SlotSet{});
    SlotSet& set = std::prev(out.end())->second;
    set.emplace_hint(set.end(), slot);
  }
  return out;
}

std::string DockStore::regroupDescription(
    const std::set<std::int32_t>& oldPIDs, const std::set<std::int32_t>& newPIDs,
    const std::map<std::int32_t, std::set<std::uint32_t>>& oldDisplays,
    const std::map<std::int32_t, std::set<std::uint32_t>>& newDisplays,
    const std::map<std::int32_t, SlotSet>& oldSlots,
    const std::map<std::int32_t, SlotSet>& newSlots, bool spaceChanged) const {
  const auto name = [this](std::int32_t pid) -> std::string {
    for (std::size_t i = 0; i < running.size() && i < runningPIDs.size(); ++i)
      if (runningPIDs[i] == pid)
        if (auto n = running[i]->localizedName()) return *n;
    if (auto app = platform::Platform::current().workspace().runningApplication(pid))
      if (auto n = app->localizedName()) return *n;
    return "pid " + std::to_string(pid);
  };

  std::vector<std::string> parts;
  std::vector<std::string> added;
  std::vector<std::string> removed;
  for (const std::int32_t pid : newPIDs)
    if (!oldPIDs.count(pid)) added.push_back(name(pid));
  for (const std::int32_t pid : oldPIDs)
    if (!newPIDs.count(pid)) removed.push_back(name(pid));
  if (!added.empty() || !removed.empty())
    parts.push_back("windows now for " + joined(added) + ", none left for " + joined(removed));

  std::set<std::int32_t> keys;
  for (const auto& [pid, d] : oldDisplays) keys.insert(pid);
  for (const auto& [pid, d] : newDisplays) keys.insert(pid);
  for (const std::int32_t pid : keys) {
    const auto* before = entry(oldDisplays, pid);
    const auto* after = entry(newDisplays, pid);
    if ((before == nullptr) != (after == nullptr) || (before && *before != *after))
      parts.push_back(name(pid) + " displays " + describe(before) + " → " + describe(after));
  }
  keys.clear();
  for (const auto& [pid, s] : oldSlots) keys.insert(pid);
  for (const auto& [pid, s] : newSlots) keys.insert(pid);
  for (const std::int32_t pid : keys) {
    const auto* before = entry(oldSlots, pid);
    const auto* after = entry(newSlots, pid);
    if ((before == nullptr) != (after == nullptr) || (before && *before != *after))
      parts.push_back(name(pid) + " Spaces " + describe(before) + " → " + describe(after));
  }
  if (spaceChanged) parts.push_back("Space layout changed");

  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "; " : "") + parts[i];
  return out;
}

}  // namespace strandle
