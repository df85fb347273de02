/*
 * Turns the window server's per-display list of Spaces into a `SpaceMap` and answers questions
 * about it. Both `read` overloads end in `mapOf`, which matches display UUIDs to display numbers,
 * walks the entries to fill the per-display and per-Space tables, and asks the server which
 * windows lie on each Space. Window memberships are gathered in the order found and regrouped by
 * window at the end, because `WindowSpaces` must be filled in ascending window order. The query
 * methods at the bottom read the finished tables alone and never call the server.
 */
#include "system/space_map.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "platform/private_functions.h"
#include "platform/spaces.h"
#include "platform/window_server.h"

namespace strandle {

namespace {

namespace key = platform::spacekey;

const platform::PlistValue* member(const platform::PlistValue* dict, const char* name) {
  return dict ? dict->find(name) : nullptr;
}

// An empty result equals none of the type constants, so a Space whose type is absent or not an
// integer counts as neither a desktop nor a full-screen Space.
std::optional<std::int64_t> type(const platform::PlistValue& space) {
  const platform::PlistValue* t = space.find(key::kType);
  if (!t || !t->isInteger()) return std::nullopt;
  return *t->integer();
}

// A list of entries under `name`; absent unless every member is a dictionary.
const platform::PlistArray* entriesMember(const platform::PlistValue* dict, const char* name) {
  return platform::entryList(member(dict, name));
}

// The map from a description, asking on `connection` for each Space's windows.
std::optional<SpaceMap> mapOf(const platform::PlistValue& description,
                              const std::vector<WindowInfo>& wanted,
                              platform::CGSConnectionID connection);

}  // namespace

std::optional<platform::PlistValue> SpaceMap::description() {
  auto& symbols = platform::Platform::current().symbols();
  const auto mainConnection = symbols.lookup(platform::sym::CGSMainConnectionID);
  const auto copySpaces = symbols.lookup(platform::sym::CGSCopyManagedDisplaySpaces);
  if (!mainConnection || !copySpaces) return std::nullopt;
  return (*copySpaces)((*mainConnection)());
}

std::optional<SpaceMap> SpaceMap::read(const std::vector<WindowInfo>& wanted) {
  auto& symbols = platform::Platform::current().symbols();
  const auto mainConnection = symbols.lookup(platform::sym::CGSMainConnectionID);
  const auto copySpaces = symbols.lookup(platform::sym::CGSCopyManagedDisplaySpaces);
  // The window-list function is called only in `mapOf`, but testing for it here avoids fetching a
  // description that could not be made into a map.
  if (!mainConnection || !copySpaces ||
      !symbols.lookup(platform::sym::SLSCopyWindowsWithOptionsAndTags))
    return std::nullopt;
  const platform::CGSConnectionID connection = (*mainConnection)();
  const auto spaces = (*copySpaces)(connection);
  if (!spaces) return std::nullopt;
  return mapOf(*spaces, wanted, connection);
}

// The window lists are still fetched during this call, so they can be newer than the description
// passed in.
std::optional<SpaceMap> SpaceMap::read(const platform::PlistValue& description,
                                       const std::vector<WindowInfo>& wanted) {
  const auto mainConnection =
      platform::Platform::current().symbols().lookup(platform::sym::CGSMainConnectionID);
  if (!mainConnection) return std::nullopt;
  return mapOf(description, wanted, (*mainConnection)());
}

namespace {

std::optional<SpaceMap> mapOf(const platform::PlistValue& description,
                              const std::vector<WindowInfo>& wanted,
                              platform::CGSConnectionID connection) {
  auto& platform = platform::Platform::current();
  const auto copyWindows =
      platform.symbols().lookup(platform::sym::SLSCopyWindowsWithOptionsAndTags);
  const platform::PlistArray* list = platform::entryList(&description);
  if (!copyWindows || !list) return std::nullopt;
  const platform::PlistArray& entries = *list;

  // UUID → display number of the active displays.
  auto& server = platform.windowServer();
  std::map<std::string, std::uint32_t> displayTable;
  for (auto id : server.activeDisplayList())
    if (auto uuid = server.displayUUID(id)) displayTable.emplace(*uuid, id);

  // Sorted and without duplicates, so that a window's index can stand for it in the counting below
  // and the final appends run in ascending order. Ids 30, 10, 30 become 10, 30, and window 30 has
  // place 1.
  std::vector<std::uint32_t> wantedIds;
  wantedIds.reserve(wanted.size());
  for (const auto& w : wanted) wantedIds.push_back(w.id);
  std::sort(wantedIds.begin(), wantedIds.end());
  wantedIds.erase(std::unique(wantedIds.begin(), wantedIds.end()), wantedIds.end());
  // A wanted window's place in `wantedIds`; none for any other.
  const auto place = [&wantedIds](std::uint32_t window) -> std::optional<std::size_t> {
    const auto it = std::lower_bound(wantedIds.begin(), wantedIds.end(), window);
    if (it == wantedIds.end() || *it != window) return std::nullopt;
    return static_cast<std::size_t>(it - wantedIds.begin());
  };
  // (place of the window, Space) in the order found; made into `windowSpaces` at the end.
  std::vector<std::pair<std::size_t, std::uint64_t>> memberships;
  memberships.reserve(wantedIds.size());

  SpaceMap map;
  for (const auto& entry : entries) {
    const platform::PlistArray* spaceList = entriesMember(&entry, key::kSpaces);
    // An entry without a usable list of Spaces is still processed: its display gets an empty list
    // and its current Space is still recorded.
    static const platform::PlistArray kNone;
    const platform::PlistArray& spaceEntries = spaceList ? *spaceList : kNone;

    std::vector<std::uint64_t> ids;
    for (const auto& s : spaceEntries)
      if (auto id = platform::spaceID64(&s)) ids.push_back(*id);

    std::vector<std::uint32_t> displays;
    if (const platform::PlistValue* identifier = entry.find(key::kDisplayIdentifier)) {
      if (auto text = identifier->string()) {
        if (auto it = displayTable.find(*text); it != displayTable.end()) {
          displays.push_back(it->second);
        } else if (*text == key::kMainDisplay) {
          // One entry speaks for all the active displays here, so each of them receives the same
          // Spaces.
          for (const auto& [uuid, display] : displayTable) displays.push_back(display);
        }
      }
    }

    // The search stops at the first entry of desktop type. If that entry has no readable id,
    // `first` stays empty and the display gets no first desktop.
    std::optional<std::uint64_t> first;
    for (const auto& s : spaceEntries) {
      if (type(s) != platform::spacetype::kDesktop) continue;
      first = platform::spaceID64(&s);
      break;
    }

    // A later entry for the same display replaces the earlier one entirely, which is why a missing
    // first desktop erases the old value instead of leaving it beside the new list.
    for (auto display : displays) {
      map.spaces[display] = ids;
      if (first)
        map.firstDesktops[display] = *first;
      else
        map.firstDesktops.erase(display);
    }
    // A Space list shared by several displays has no single owner, so its Spaces are left out of
    // `owners`.
    if (displays.size() == 1)
      for (auto id : ids) map.owners[id] = displays.front();

    if (auto current = platform::spaceID64(entry.find(key::kCurrentSpace)))
      map.shown.insert(*current);

    for (const auto& s : spaceEntries) {
      const auto sid = platform::spaceID64(&s);
      if (!sid) continue;
      if (type(s) == platform::spacetype::kFullScreen) map.fullScreen.insert(*sid);
      const platform::PlistArray* tiles =
          entriesMember(member(&s, key::kTileLayoutManager), key::kTileSpaces);
      std::vector<std::uint32_t> kept;
      // The Space itself, then its tiles' Spaces.
      const std::size_t looks = 1 + (tiles ? tiles->size() : 0);
      // Look 0 asks about the Space itself, look n about tile n - 1. Windows found on a tile are
      // filed under the enclosing Space's id, since the tile's own id is used for the query alone.
      for (std::size_t look = 0; look < looks; ++look) {
        std::uint64_t space = *sid;
        if (look > 0) {
          const auto tid = platform::spaceID64(&(*tiles)[look - 1]);
          if (!tid) continue;
          space = *tid;
        }
        std::uint64_t setTags = 0, clearTags = 0;
        const auto list =
            (*copyWindows)(connection, 0, platform::numberArray({space}), 2, &setTags, &clearTags);
        const auto numbers = list ? platform::readNumberArray(*list) : std::nullopt;
        // One number above 32 bits discards the whole answer of this look, because the cast below
        // would cut it down to the id of some other window. The remaining looks still run.
        if (!numbers || std::any_of(numbers->begin(), numbers->end(),
                                    [](std::uint64_t n) { return n > UINT32_MAX; }))
          continue;
        for (auto n : *numbers) {
          const auto window = static_cast<std::uint32_t>(n);
          const auto at = place(window);
          if (!at) continue;
          // A window reported by both the Space and one of its tiles is counted once, or its list
          // of Spaces would name this Space twice.
          if (std::find(kept.begin(), kept.end(), window) != kept.end()) continue;
          kept.push_back(window);
          memberships.emplace_back(*at, *sid);
        }
      }
      // Stored even when empty, so a Space with a readable id has an entry although no wanted
      // window lies on it.
      map.windows[*sid] = std::move(kept);
    }
  }
  // Each window's Spaces in the order found, the windows in ascending order:
  // counted per window, then each window's run taken in one go.
  std::vector<std::size_t> starts(wantedIds.size() + 1, 0);
  // Counting sort by place. With wanted ids 10, 20, 30 and memberships (2, 5), (0, 5), (2, 7), the
  // counts are 0, 1, 0, 2 and the running sums 0, 1, 1, 3. `ordered` becomes 5, 5, 7: window 10
  // takes the run from 0 to 1, window 30 the run from 1 to 3 with Spaces 5 and 7, and window 20
  // has an empty run.
  for (const auto& [at, space] : memberships) ++starts[at + 1];
  std::size_t listed = 0;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    if (starts[i] != 0) ++listed;
    starts[i] += starts[i - 1];
  }
  std::vector<std::uint64_t> ordered(memberships.size());
  // Write positions are advanced in a copy, because `starts` must stay intact to give the bounds
  // of each run below.
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (const auto& [at, space] : memberships) ordered[next[at]++] = space;
  // `listed` counts the windows with at least one Space. With the exact totals reserved, the
  // appends never move the block of Spaces and no view has to be aimed again.
  map.windowSpaces.reserve(listed, ordered.size());
  for (std::size_t i = 0; i < wantedIds.size(); ++i)
    if (starts[i + 1] != starts[i])
      map.windowSpaces.append(wantedIds[i], ordered.data() + starts[i], starts[i + 1] - starts[i]);
  return map;
}

}  // namespace

// Goes through the display's own list because `shown` mixes the current Spaces of all displays. An
// unknown display, or one with none of its Spaces shown, gives nothing.
std::optional<std::uint64_t> SpaceMap::shownSpace(std::uint32_t display) const {
  auto it = spaces.find(display);
  if (it == spaces.end()) return std::nullopt;
  for (auto id : it->second)
    if (shown.count(id)) return id;
  return std::nullopt;
}

// Full-screen Spaces take no number and do not advance the count. With Spaces 3, 9, 4 on the
// display and 9 full-screen, 3 gives 1, 4 gives 2, and 9 gives nothing, as does a Space of another
// display.
std::optional<int> SpaceMap::desktopNumber(std::uint64_t space, std::uint32_t display) const {
  if (fullScreen.count(space)) return std::nullopt;
  auto it = spaces.find(display);
  if (it == spaces.end()) return std::nullopt;
  int number = 0;
  for (auto id : it->second) {
    if (fullScreen.count(id)) continue;
    ++number;
    if (id == space) return number;
  }
  return std::nullopt;
}

// Knows only the windows named to `read` that were found on some Space; others give nothing. Take
// a window on Spaces 4 and 3, and a display whose first desktop is 3: with that display the answer
// is 3, while without a display, or with one that has no first desktop, it is 4, the first one
// found.
std::optional<std::uint64_t> SpaceMap::space(std::uint32_t window,
                                             std::optional<std::uint32_t> display) const {
  auto it = windowSpaces.find(window);
  if (it == windowSpaces.end() || it->second.empty()) return std::nullopt;
  if (!display || it->second.size() == 1) return it->second.front();
  if (auto first = firstDesktops.find(*display); first != firstDesktops.end()) return first->second;
  return it->second.front();
}

}  // namespace strandle
