// Regrouping after a full window read: on which displays and Spaces each
// running app has windows, which display and Space hold its front window,
// and which screens are taken by full screen. Only a change of what decides
// the grouping (apps with windows, their displays, their slots, the Space
// layout) is reported, and logged in one line.

#include <algorithm>
#include <utility>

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

// The regroup reads its per-app sets as sorted (pid, value) lists, each
// pid's values in one run in the sets' order: equal sets are found without
// making one, and the sets the model keeps are written only where a run
// differs.

// Calls `f(pid, first, last)` for each pid's run of `pairs`.
template <class Pairs, class F>
void forEachRun(const Pairs& pairs, F&& f) {
  for (auto first = pairs.begin(); first != pairs.end();) {
    const auto pid = first->first;
    auto last = first;
    while (last != pairs.end() && last->first == pid) ++last;
    f(pid, first, last);
    first = last;
  }
}

template <class Set, class It>
bool holdsRun(const Set& set, It first, It last) {
  if (set.size() != static_cast<std::size_t>(last - first)) return false;
  auto value = set.begin();
  for (; first != last; ++first, ++value)
    if (!(*value == first->second)) return false;
  return true;
}

template <class Set, class It>
Set setOfRun(It first, It last) {
  Set out;
  for (; first != last; ++first) out.emplace_hint(out.end(), first->second);
  return out;
}

// `mergeOver` with the newer map given as runs.
template <class Map, class Pairs>
void mergeRunsOver(Map& into, const Pairs& newer) {
  using Set = typename Map::mapped_type;
  forEachRun(newer, [&into](const auto pid, const auto first, const auto last) {
    const auto it = into.lower_bound(pid);
    if (it == into.end() || it->first != pid)
      into.emplace_hint(it, pid, setOfRun<Set>(first, last));
    else if (!holdsRun(it->second, first, last))
      it->second = setOfRun<Set>(first, last);
  });
}

// Whether `map` holds exactly the runs of `pairs`.
template <class Map, class Pairs>
bool holdsRuns(const Map& map, const Pairs& pairs) {
  auto entry = map.begin();
  bool same = true;
  forEachRun(pairs, [&](const auto pid, const auto first, const auto last) {
    if (!same) return;
    if (entry == map.end() || entry->first != pid || !holdsRun(entry->second, first, last))
      same = false;
    else
      ++entry;
  });
  return same && entry == map.end();
}

template <class Map, class Pairs>
Map mapOfRuns(const Pairs& pairs) {
  using Set = typename Map::mapped_type;
  Map out;
  forEachRun(pairs, [&out](const auto pid, const auto first, const auto last) {
    out.emplace_hint(out.end(), pid, setOfRun<Set>(first, last));
  });
  return out;
}

// `base`'s runs with the sets of `over` put over them: a pid in `over`
// takes its set from there.
WindowPresence::PidDisplays mergedRuns(
    const WindowPresence::PidDisplays& base,
    const std::map<std::int32_t, std::set<std::uint32_t>>& over) {
  WindowPresence::PidDisplays out;
  out.reserve(base.size() + over.size());
  auto next = over.begin();
  const auto takeOverUpTo = [&](const auto pid) {
    for (; next != over.end() && next->first < pid; ++next)
      for (const std::uint32_t display : next->second) out.emplace_back(next->first, display);
  };
  forEachRun(base, [&](const auto pid, const auto first, const auto last) {
    takeOverUpTo(pid);
    if (next != over.end() && next->first == pid) {
      for (const std::uint32_t display : next->second) out.emplace_back(pid, display);
      ++next;
    } else {
      out.insert(out.end(), first, last);
    }
  });
  for (; next != over.end(); ++next)
    for (const std::uint32_t display : next->second) out.emplace_back(next->first, display);
  return out;
}

// Sets the tracked map to the pairs (sorted by key, each key once) only
// when it holds other ones: an equal map is neither made nor told.
template <class K, class V>
void setPairs(Tracked<std::map<K, V>>& tracked, const std::vector<std::pair<K, V>>& pairs) {
  if (std::equal(
          tracked->begin(), tracked->end(), pairs.begin(), pairs.end(),
          [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }))
    return;
  tracked.set(std::map<K, V>(pairs.begin(), pairs.end()));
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

  // 2. The pids in order, each once.
  std::vector<std::int32_t> pids(runningPIDs.begin(), runningPIDs.end());
  std::sort(pids.begin(), pids.end());
  pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
  const std::optional<SpaceMap>& map = full.spaceMap;
  const std::vector<WindowInfo>& windows = full.windows;
  const auto known = [&map](std::uint32_t window) {
    return map && map->windowSpaces.count(window) != 0;
  };

  // 3, 4. The screens taken by full-screen Spaces as they are now, on the
  // main thread.
  WindowPresence::PresenceLists presence = WindowPresence::presenceLists(
      windows, pids, known, screens, displays, WindowPresence::fullScreenDisplayIdentifiers());
  if (!(presence.fullScreen == fullScreen)) {
    fullScreen = presence.fullScreen;
    if (onFullScreenChange) onFullScreenChange(fullScreen);
  }

  // 5, 6.
  const bool severalScreens = screens.size() >= 2;
  setPairs(frontDisplays, severalScreens ? WindowPresence::displaysOfApps(front, pids, displays)
                                         : WindowPresence::PidDisplays{});
  setPairs(frontSpaces, map ? frontSpacesOf(front, pids, *map, displays) : PidSpaces{});

  // 7, 8.
  const bool spaceChanged =
      spaceMap.has_value() != map.has_value() ||
      (map && (spaceMap->spaces != map->spaces || spaceMap->firstDesktops != map->firstDesktops));

  // 9.
  if (!reachedWindows.empty()) {
    std::vector<std::uint32_t> ids;
    ids.reserve(windows.size());
    for (const WindowInfo& w : windows) ids.push_back(w.id);
    std::sort(ids.begin(), ids.end());
    std::erase_if(reachedWindows, [&](const auto& e) {
      return !std::binary_search(ids.begin(), ids.end(), e.first);
    });
  }

  // 10 to 12.
  PidSlots newSlots;
  if (map) newSlots = windowSlotsOf(windows, pids, *map, displays);
  mergeRunsOver(seenSlots, newSlots);
  mergeRunsOver(seenDisplays, presence.onScreenDisplays);
  const WindowPresence::PidDisplays newDisplays = mergedRuns(presence.otherDisplays, seenDisplays);
  // The read becomes the model's (step 8); `map` and `windows` are not read after this.
  spaceMap = std::move(full.spaceMap);
  latestWindows = std::move(full.windows);

  // 13, 14.
  const bool samePIDs =
      std::equal(windowPIDs.begin(), windowPIDs.end(), presence.pids.begin(), presence.pids.end());
  const bool changed = !samePIDs || !holdsRuns(windowDisplays, newDisplays) ||
                       !holdsRuns(windowSlots, newSlots) || spaceChanged;
  if (!changed) return false;
  std::set<std::int32_t> pidSet(presence.pids.begin(), presence.pids.end());
  auto displaySets = mapOfRuns<std::map<std::int32_t, std::set<std::uint32_t>>>(newDisplays);
  auto slotSets = mapOfRuns<std::map<std::int32_t, SlotSet>>(newSlots);
  SpaceSwitchLog::note(
      "windows",
      "icons regroup: " + regroupDescription(windowPIDs, pidSet, windowDisplays, displaySets,
                                             windowSlots, slotSets, spaceChanged),
      SwitchClock::Kind::within);
  windowPIDs = std::move(pidSet);
  windowDisplays = std::move(displaySets);
  windowSlots = std::move(slotSets);
  return true;
}

DockStore::PidSpaces DockStore::frontSpacesOf(const std::vector<WindowInfo>& front,
                                              const std::vector<std::int32_t>& pids,
                                              const SpaceMap& map,
                                              const std::vector<Display>& displays) {
  // An app counts once, for its front-most window the map places.
  std::vector<bool> placed(pids.size(), false);
  PidSpaces out;
  for (const WindowInfo& window : front) {
    const auto pid = std::lower_bound(pids.begin(), pids.end(), window.pid);
    if (pid == pids.end() || *pid != window.pid) continue;
    const auto index = static_cast<std::size_t>(pid - pids.begin());
    if (placed[index]) continue;
    const auto spaces = map.windowSpaces.find(window.id);
    if (spaces == map.windowSpaces.end() || spaces->second.empty()) continue;
    const std::optional<std::uint32_t> display = Display::best(window.bounds, displays);
    std::uint64_t space = spaces->second.front();
    if (spaces->second.size() > 1 && display) {
      if (const auto first = map.firstDesktops.find(*display); first != map.firstDesktops.end())
        space = first->second;
    }
    out.emplace_back(window.pid, space);
    placed[index] = true;
  }
  std::sort(out.begin(), out.end());
  return out;
}

DockStore::PidSlots DockStore::windowSlotsOf(const std::vector<WindowInfo>& windows,
                                             const std::vector<std::int32_t>& pids,
                                             const SpaceMap& map,
                                             const std::vector<Display>& displays) {
  // The Spaces' owners in one sorted block: a window's owner is found
  // without walking the map's nodes.
  const std::vector<std::pair<std::uint64_t, std::uint32_t>> owners(map.owners.begin(),
                                                                    map.owners.end());
  const auto ownerOf = [&owners](std::uint64_t space) -> std::optional<std::uint32_t> {
    const auto it = std::lower_bound(owners.begin(), owners.end(), space,
                                     [](const auto& e, std::uint64_t s) { return e.first < s; });
    if (it == owners.end() || it->first != space) return std::nullopt;
    return it->second;
  };
  // A pid's place in `pids`; the list gives an app's windows mostly one
  // after another, so the last place found is tried first.
  std::optional<std::size_t> last;
  const auto placeOf = [&pids, &last](std::int32_t pid) -> std::optional<std::size_t> {
    if (last && pids[*last] == pid) return last;
    const auto it = std::lower_bound(pids.begin(), pids.end(), pid);
    if (it == pids.end() || *it != pid) return std::nullopt;
    last = static_cast<std::size_t>(it - pids.begin());
    return last;
  };
  // (place of the pid in `pids`, slot) for each placed window.
  std::vector<std::pair<std::size_t, Slot>> found;
  found.reserve(windows.size());
  for (const WindowInfo& window : windows) {
    if (!window.isOnScreen && window.title.empty()) continue;
    const auto spaces = map.windowSpaces.find(window.id);
    if (spaces == map.windowSpaces.end() || spaces->second.empty()) continue;
    const std::optional<std::size_t> pid = placeOf(window.pid);
    if (!pid) continue;
    std::optional<std::uint32_t> display = ownerOf(spaces->second.front());
    if (!display) display = Display::best(window.bounds, displays);
    if (!display) continue;
    // As `SpaceMap::space` files it: several Spaces go under the display's first desktop.
    std::optional<std::uint64_t> space = spaces->second.front();
    if (spaces->second.size() > 1)
      if (const auto first = map.firstDesktops.find(*display); first != map.firstDesktops.end())
        space = first->second;
    found.emplace_back(*pid, Slot{*display, space});
  }
  // The pids are few and known: the windows are counted into each pid's run,
  // and only a run (an app's few windows) is sorted.
  std::vector<std::size_t> starts(pids.size() + 1, 0);
  for (const auto& [at, slot] : found) ++starts[at + 1];
  for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  PidSlots out(found.size());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (const auto& [at, slot] : found) out[next[at]++] = {pids[at], slot};
  const auto less = [](const auto& a, const auto& b) { return SlotLess{}(a.second, b.second); };
  auto kept = out.begin();
  for (std::size_t i = 0; i < pids.size(); ++i) {
    const auto first = out.begin() + static_cast<std::ptrdiff_t>(starts[i]);
    const auto last = out.begin() + static_cast<std::ptrdiff_t>(starts[i + 1]);
    std::sort(first, last, less);
    const auto unique = std::unique(first, last);
    kept = kept == first ? unique : std::move(first, unique, kept);
  }
  out.erase(kept, out.end());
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
