// Full-screen state and the displays of apps, from one pass over a window
// list. Screen frames are NSScreen frames (y up); window bounds are the
// window server's (y down).

#include <algorithm>
#include <cmath>
#include <utility>

#include "dock/display.h"
#include "platform/platform.h"
#include "platform/private_functions.h"
#include "platform/screens.h"
#include "platform/spaces.h"
#include "platform/window_server.h"
#include "system/window_presence.h"

namespace strandle {

std::set<std::string> WindowPresence::fullScreenDisplayIdentifiers() {
  auto& symbols = platform::Platform::current().symbols();
  const auto mainConnectionID = symbols.lookup(platform::sym::CGSMainConnectionID);
  const auto copyManagedDisplaySpaces = symbols.lookup(platform::sym::CGSCopyManagedDisplaySpaces);
  // Both functions are looked up at run time. If either is absent, no display counts as full
  // screen and the caller goes on with window frames alone.
  if (!mainConnectionID || !copyManagedDisplaySpaces) return {};
  const auto description = (*copyManagedDisplaySpaces)((*mainConnectionID)());
  if (!description) return {};
  return fullScreenDisplayIdentifiers(*description);
}

std::set<std::string> WindowPresence::fullScreenDisplayIdentifiers(
    const platform::PlistValue& description) {
  std::set<std::string> out;
  const platform::PlistArray* displays = platform::entryList(&description);
  if (!displays) return out;
  for (const platform::PlistValue& display : *displays) {
    const platform::PlistValue* current = display.find("Current Space");
    const platform::PlistValue* identifier = display.find("Display Identifier");
    // An entry without a current Space dictionary or a string identifier is skipped, and the
    // remaining displays are still read.
    if (!current || !current->dict() || !identifier || !identifier->isString()) continue;
    const platform::PlistValue* type = current->find("type");
    // A missing or non-integer type compares unequal, so such a Space counts as not full screen.
    if (type && type->integer() == std::optional<std::int64_t>(platform::spacetype::kFullScreen))
      out.insert(*identifier->string());
  }
  return out;
}

namespace {

// Sorts `items` and keeps each once.
template <class T>
void sortUnique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  // std::unique merges only neighbours, which is why the sort comes first. Pairs sort by pid and
  // then by display, so equal pairs end up side by side.
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// The pids must be in ascending order, or the binary search can miss one that is there.
bool holds(const std::vector<std::int32_t>& sortedPids, std::int32_t pid) {
  return std::binary_search(sortedPids.begin(), sortedPids.end(), pid);
}

}  // namespace

// Collects the live screens, displays and full-screen identifiers, lets presenceLists do the work
// on plain vectors, and then repacks the result into sets and maps.
WindowPresence::Presence WindowPresence::fullScreenState(
    const std::vector<WindowInfo>& windows, const std::set<std::int32_t>& pids,
    const std::set<std::uint32_t>& spaceWindows) {
  const std::vector<platform::Screen> screens = platform::Platform::current().screens().screens();
  const std::set<std::string> identifiers = fullScreenDisplayIdentifiers();
  PresenceLists lists = presenceLists(
      windows, std::vector<std::int32_t>(pids.begin(), pids.end()),
      [&spaceWindows](std::uint32_t id) { return spaceWindows.count(id) != 0; }, screens,
      Display::all(), identifiers);
  Presence out;
  out.pids.insert(lists.pids.begin(), lists.pids.end());
  for (const auto& [pid, display] : lists.onScreenDisplays)
    out.onScreenDisplays[pid].insert(display);
  for (const auto& [pid, display] : lists.otherDisplays) out.otherDisplays[pid].insert(display);
  out.fullScreen = std::move(lists.fullScreen);
  return out;
}

// Goes over the windows once and takes its lists as arguments; `pids` must be sorted. The pid and
// display lists come back sorted and without duplicates.
WindowPresence::PresenceLists WindowPresence::presenceLists(
    const std::vector<WindowInfo>& windows, const std::vector<std::int32_t>& pids,
    const std::function<bool(std::uint32_t)>& isSpaceWindow,
    const std::vector<platform::Screen>& screens, const std::vector<Display>& displays,
    const std::set<std::string>& identifiers) {
  auto& mac = platform::Platform::current();
  // 1, 2.
  const double mainHeight = screens.empty() ? 0 : screens.front().frame.height();
  std::vector<base::Rect> serverFrames;
  // Entry i here belongs to screens[i]; the matching loop below relies on the two staying in step.
  serverFrames.reserve(screens.size());
  for (const platform::Screen& screen : screens)
    serverFrames.push_back(base::flipped(screen.frame, mainHeight));

  // 3.
  PresenceLists out;
  // With "Main" among the identifiers, every screen counts as showing a full-screen Space,
  // whatever its own UUID.
  const bool shared = identifiers.count("Main") != 0;
  for (const platform::Screen& screen : screens) {
    const std::uint32_t display = displayID(screen);
    const std::string identifier =
        display ? mac.windowServer().displayUUID(display).value_or("") : "";
    // A screen with display ID 0 or no UUID has an empty identifier, which must not match
    // anything.
    if (shared || (!identifier.empty() && identifiers.count(identifier)))
      out.fullScreen.spaces.push_back(screen.frame);
  }

  // 4, 5.
  const auto taken = [&out](const base::Rect& frame) {
    for (const base::Rect& f : out.fullScreen.spaces)
      if (f == frame) return true;
    for (const base::Rect& f : out.fullScreen.windows)
      if (f == frame) return true;
    return false;
  };
  out.pids.reserve(windows.size());
  out.onScreenDisplays.reserve(windows.size());
  out.otherDisplays.reserve(windows.size());
  for (const WindowInfo& window : windows) {
    // An off-screen window counts only if it has a title or is one of the Space's windows. An
    // on-screen window always counts.
    if (!window.isOnScreen && window.title.empty() && !isSpaceWindow(window.id)) continue;
    // Recorded before the check against `pids`, so this list also names apps the caller did not
    // ask about.
    out.pids.push_back(window.pid);
    const bool asked = holds(pids, window.pid);
    if (asked && !displays.empty()) {
      if (const auto display = Display::best(window.bounds, displays)) {
        if (!window.isOnScreen) {
          out.otherDisplays.emplace_back(window.pid, *display);
          // An off-screen window only tells which display its app is on. It must not reach the
          // full-screen test below.
          continue;
        }
        out.onScreenDisplays.emplace_back(window.pid, *display);
      }
    }
    if (!window.isOnScreen || !asked) continue;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      // On a 1440 by 900 screen at the origin, a window of 1440 by 899 at the same corner matches,
      // while one of 1440 by 875 does not.
      if (!framesMatch(window.bounds, serverFrames[i])) continue;
      if (!taken(screens[i].frame)) out.fullScreen.windows.push_back(screens[i].frame);
      break;
    }
  }
  sortUnique(out.pids);
  sortUnique(out.onScreenDisplays);
  sortUnique(out.otherDisplays);
  return out;
}

std::map<std::int32_t, std::uint32_t> WindowPresence::displaysOfApps(
    const std::vector<WindowInfo>& onScreen, const std::set<std::int32_t>& pids) {
  const PidDisplays found =
      displaysOfApps(onScreen, std::vector<std::int32_t>(pids.begin(), pids.end()), Display::all());
  return std::map<std::int32_t, std::uint32_t>(found.begin(), found.end());
}

// `pids` must be sorted, and `onScreen` must run from front to back for the first hit to be the
// front-most window.
WindowPresence::PidDisplays WindowPresence::displaysOfApps(const std::vector<WindowInfo>& onScreen,
                                                           const std::vector<std::int32_t>& pids,
                                                           const std::vector<Display>& displays) {
  // An app counts once, for its front-most window that lies on a display.
  std::vector<bool> placed(pids.size(), false);
  PidDisplays out;
  for (const WindowInfo& window : onScreen) {
    const auto it = std::lower_bound(pids.begin(), pids.end(), window.pid);
    if (it == pids.end() || *it != window.pid) continue;
    const auto index = static_cast<std::size_t>(it - pids.begin());
    // The flag is set only once a display is found, so an app whose front window lies on none is
    // placed by its next window.
    if (placed[index]) continue;
    if (const auto display = Display::best(window.bounds, displays)) {
      out.emplace_back(window.pid, *display);
      placed[index] = true;
    }
  }
  // Each pid appears at most once, so sorting the pairs orders them by pid with no duplicates to
  // remove.
  std::sort(out.begin(), out.end());
  return out;
}

bool WindowPresence::framesMatch(const base::Rect& a, const base::Rect& b) {
  // Position and size may each be off by up to 1.0, inclusive: a left edge of 0 matches 1 but not
  // 1.5. The running window moves use the same tolerance to tell their own rounded frames from
  // outside changes.
  return std::abs(a.minX() - b.minX()) <= 1.0 && std::abs(a.minY() - b.minY()) <= 1.0 &&
         std::abs(a.width() - b.width()) <= 1.0 && std::abs(a.height() - b.height()) <= 1.0;
}

}  // namespace strandle
