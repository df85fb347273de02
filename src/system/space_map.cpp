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

std::optional<std::uint64_t> id64(const platform::PlistValue* space) {
  const platform::PlistValue* id = member(space, key::kID64);
  if (!id || !id->isInteger()) return std::nullopt;
  return static_cast<std::uint64_t>(*id->integer());
}

std::optional<std::int64_t> type(const platform::PlistValue& space) {
  const platform::PlistValue* t = space.find(key::kType);
  if (!t || !t->isInteger()) return std::nullopt;
  return *t->integer();
}

const platform::PlistArray* arrayMember(const platform::PlistValue* dict, const char* name) {
  const platform::PlistValue* value = member(dict, name);
  return value ? value->array() : nullptr;
}

}  // namespace

std::optional<SpaceMap> SpaceMap::read(const std::vector<WindowInfo>& wanted) {
  auto& platform = platform::Platform::current();
  auto& symbols = platform.symbols();
  auto mainConnection = symbols.lookup(platform::sym::CGSMainConnectionID);
  auto copySpaces = symbols.lookup(platform::sym::CGSCopyManagedDisplaySpaces);
  auto copyWindows = symbols.lookup(platform::sym::SLSCopyWindowsWithOptionsAndTags);
  if (!mainConnection || !copySpaces || !copyWindows) return std::nullopt;
  const platform::CGSConnectionID connection = (*mainConnection)();

  const auto description = (*copySpaces)(connection);
  if (!description || !description->array()) return std::nullopt;
  const platform::PlistArray& entries = *description->array();
  if (!std::all_of(entries.begin(), entries.end(),
                   [](const platform::PlistValue& e) { return e.dict() != nullptr; }))
    return std::nullopt;

  // UUID → display number of the active displays.
  auto& server = platform.windowServer();
  std::map<std::string, std::uint32_t> displayTable;
  for (auto id : server.activeDisplayList())
    if (auto uuid = server.displayUUID(id)) displayTable.emplace(*uuid, id);

  std::vector<std::uint32_t> wantedIds;
  wantedIds.reserve(wanted.size());
  for (const auto& w : wanted) wantedIds.push_back(w.id);
  std::sort(wantedIds.begin(), wantedIds.end());
  const auto isWanted = [&wantedIds](std::uint32_t window) {
    return std::binary_search(wantedIds.begin(), wantedIds.end(), window);
  };
  // (window, Space) in the order found; made into `windowSpaces` at the end.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> memberships;

  SpaceMap map;
  for (const auto& entry : entries) {
    const platform::PlistArray* spaceList = arrayMember(&entry, key::kSpaces);
    static const platform::PlistArray kNone;
    const platform::PlistArray& spaceEntries = spaceList ? *spaceList : kNone;

    std::vector<std::uint64_t> ids;
    for (const auto& s : spaceEntries)
      if (auto id = id64(&s)) ids.push_back(*id);

    std::vector<std::uint32_t> displays;
    if (const platform::PlistValue* identifier = entry.find(key::kDisplayIdentifier)) {
      if (auto text = identifier->string()) {
        if (auto it = displayTable.find(*text); it != displayTable.end()) {
          displays.push_back(it->second);
        } else if (*text == key::kMainDisplay) {
          for (const auto& [uuid, display] : displayTable) displays.push_back(display);
        }
      }
    }

    std::optional<std::uint64_t> first;
    for (const auto& s : spaceEntries) {
      if (type(s) != platform::spacetype::kDesktop) continue;
      first = id64(&s);
      break;
    }

    for (auto display : displays) {
      map.spaces[display] = ids;
      if (first)
        map.firstDesktops[display] = *first;
      else
        map.firstDesktops.erase(display);
    }
    if (displays.size() == 1)
      for (auto id : ids) map.owners[id] = displays.front();

    if (auto current = id64(entry.find(key::kCurrentSpace))) map.shown.insert(*current);

    for (const auto& s : spaceEntries) {
      const auto sid = id64(&s);
      if (!sid) continue;
      if (type(s) == platform::spacetype::kFullScreen) map.fullScreen.insert(*sid);
      std::vector<std::uint64_t> lookIn{*sid};
      if (const platform::PlistArray* tiles =
              arrayMember(member(&s, key::kTileLayoutManager), key::kTileSpaces))
        for (const auto& tile : *tiles)
          if (auto tid = id64(&tile)) lookIn.push_back(*tid);

      std::vector<std::uint32_t> kept;
      for (auto space : lookIn) {
        std::uint64_t setTags = 0, clearTags = 0;
        const auto list =
            (*copyWindows)(connection, 0, platform::numberArray({space}), 2, &setTags, &clearTags);
        const auto numbers = list ? platform::readNumberArray(*list) : std::nullopt;
        if (!numbers || std::any_of(numbers->begin(), numbers->end(),
                                    [](std::uint64_t n) { return n > UINT32_MAX; }))
          continue;
        for (auto n : *numbers) {
          const auto window = static_cast<std::uint32_t>(n);
          if (!isWanted(window)) continue;
          if (std::find(kept.begin(), kept.end(), window) != kept.end()) continue;
          kept.push_back(window);
        }
      }
      for (auto window : kept) memberships.emplace_back(window, *sid);
      map.windows[*sid] = std::move(kept);
    }
  }
  // Each window's Spaces in the order found, the windows in ascending order.
  std::stable_sort(memberships.begin(), memberships.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < memberships.size();) {
    std::size_t end = i;
    while (end < memberships.size() && memberships[end].first == memberships[i].first) ++end;
    std::vector<std::uint64_t> spaces;
    spaces.reserve(end - i);
    for (std::size_t k = i; k < end; ++k) spaces.push_back(memberships[k].second);
    map.windowSpaces.emplace_hint(map.windowSpaces.end(), memberships[i].first, std::move(spaces));
    i = end;
  }
  return map;
}

std::optional<std::uint64_t> SpaceMap::shownSpace(std::uint32_t display) const {
  auto it = spaces.find(display);
  if (it == spaces.end()) return std::nullopt;
  for (auto id : it->second)
    if (shown.count(id)) return id;
  return std::nullopt;
}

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

std::optional<std::uint64_t> SpaceMap::space(std::uint32_t window,
                                             std::optional<std::uint32_t> display) const {
  auto it = windowSpaces.find(window);
  if (it == windowSpaces.end() || it->second.empty()) return std::nullopt;
  if (!display || it->second.size() == 1) return it->second.front();
  if (auto first = firstDesktops.find(*display); first != firstDesktops.end()) return first->second;
  return it->second.front();
}

}  // namespace strandle
