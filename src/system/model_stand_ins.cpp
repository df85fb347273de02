// STAND-IN: see model_stand_ins.h.

#include "system/model_stand_ins.h"

#include <cmath>
#include <mutex>
#include <string>

#include "app/display.h"
#include "base/lock.h"
#include "base/scheduler.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "platform/private_functions.h"
#include "platform/processes.h"
#include "platform/screens.h"
#include "platform/symbols.h"
#include "platform/window_server.h"

namespace strandle {

namespace {

// One instance serves the whole process; the lock guards both the paths and the time of the last
// scan, which must change together.
struct PidTable {
  base::UnfairLock lock;
  std::map<std::string, std::int32_t> pids;
  std::optional<base::Date> time;
};

// Processes without a readable path are left out. When several run the same executable, the one
// listed last keeps the entry.
std::map<std::string, std::int32_t> scanProcesses() {
  auto& processes = platform::Platform::current().processes();
  std::map<std::string, std::int32_t> table;
  for (const std::int32_t pid : processes.listAllPids()) {
    if (pid <= 0) continue;
    if (auto path = processes.pidPath(pid)) table[*path] = pid;
  }
  return table;
}

// The window numbers that the app lists through Accessibility.
std::set<std::uint32_t> listedWindows(std::int32_t pid) {
  std::set<std::uint32_t> out;
  auto& mac = platform::Platform::current();
  auto& ax = mac.accessibility();
  // Accessibility has no public attribute for a window's number, so a private function is looked
  // up at run time and may be absent.
  const auto getWindow = mac.symbols().lookup(platform::sym::AXUIElementGetWindow);
  if (!getWindow || pid <= 0) return out;
  const auto windows = ax.copyAttributeValue(ax.createApplication(pid), platform::ax::kWindows);
  if (!windows.ok()) return out;
  for (const platform::AXElement& element :
       windows.value.elementArray().value_or(std::vector<platform::AXElement>{})) {
    std::uint32_t number = 0;
    // Elements whose number cannot be read are skipped, as is 0, which is the window server's null
    // window id.
    if ((*getWindow)(element, &number) == platform::AXError::success && number != 0)
      out.insert(number);
  }
  return out;
}

// Returns the identifiers of displays whose current Space has type 4. If either private function
// is missing or the reply is not an array, the set is empty and no screen counts as taken by its
// Space.
std::set<std::string> fullScreenDisplayIdentifiers() {
  std::set<std::string> out;
  auto& symbols = platform::Platform::current().symbols();
  const auto connection = symbols.lookup(platform::sym::CGSMainConnectionID);
  const auto copy = symbols.lookup(platform::sym::CGSCopyManagedDisplaySpaces);
  if (!connection || !copy) return out;
  const auto displays = (*copy)((*connection)());
  if (!displays || !displays->array()) return out;
  for (const platform::PlistValue& display : *displays->array()) {
    const platform::PlistValue* current = display.find("Current Space");
    const platform::PlistValue* id = display.find("Display Identifier");
    if (!current || !id || !id->string()) continue;
    const platform::PlistValue* type = current->find("type");
    // The comparison is between optionals, so a type that is not an integer simply differs from 4.
    if (type && type->integer() == std::optional<std::int64_t>(4)) out.insert(*id->string());
  }
  return out;
}

}  // namespace

std::int32_t LostPIDs::pid(const platform::RunningApplication& app) {
  if (app.processIdentifier() > 0) return app.processIdentifier();
  const auto executable = app.executableURL();
  if (!executable) return -1;
  PidTable& table = base::Scheduler::current().processShared<PidTable>();
  // Held through the scan, so callers arriving meanwhile wait and then use the fresh table instead
  // of scanning again.
  std::lock_guard guard(table.lock);
  const base::Date now = base::Date::now();
  if (!table.time || now.timeIntervalSince(*table.time) > base::Seconds(2.0)) {
    table.pids = scanProcesses();
    table.time = now;
  }
  const auto it = table.pids.find(*executable);
  return it == table.pids.end() ? -1 : it->second;
}

std::vector<WindowInfo> WindowChecks::dropClosedWindows(
    const std::vector<WindowInfo>& windows, const std::optional<std::set<std::uint32_t>>& known) {
  if (!known || !platform::Platform::current().accessibility().isProcessTrusted()) return windows;
  // Each app's list is read at most once per call, however many of its windows are in question,
  // because every Accessibility read is a request to another process.
  std::map<std::int32_t, std::set<std::uint32_t>> listed;
  std::vector<WindowInfo> out;
  out.reserve(windows.size());
  for (const WindowInfo& window : windows) {
    // Only these windows are put to the question; windows on screen, without a title or in `known`
    // are kept without asking their app.
    const bool candidate = !window.isOnScreen && !window.title.empty() && !known->count(window.id);
    if (candidate) {
      auto it = listed.find(window.pid);
      if (it == listed.end()) it = listed.emplace(window.pid, listedWindows(window.pid)).first;
      if (!it->second.count(window.id)) continue;
    }
    out.push_back(window);
  }
  return out;
}

WindowChecks::Presence WindowChecks::fullScreenState(const std::vector<WindowInfo>& windows,
                                                     const std::set<std::int32_t>& pids,
                                                     const std::set<std::uint32_t>& spaceWindows) {
  auto& mac = platform::Platform::current();
  const std::vector<platform::Screen> screens = mac.screens().screens();
  const double mainHeight = screens.empty() ? 0 : screens.front().frame.height();
  // Same order and index as `screens`, but with y down like the window bounds. With a main screen
  // 900 high, a screen above it spanning 900 to 1980 in AppKit terms starts at 900 - 1980 = -1080.
  std::vector<base::Rect> serverFrames;
  for (const platform::Screen& screen : screens)
    serverFrames.push_back({screen.frame.minX(), mainHeight - screen.frame.maxY(),
                            screen.frame.width(), screen.frame.height()});

  Presence out;
  const std::set<std::string> fullScreenIDs = fullScreenDisplayIdentifiers();
  for (const platform::Screen& screen : screens) {
    const std::string id = mac.windowServer().displayUUID(displayID(screen)).value_or("");
    // An entry named "Main" stands for all displays together, so when its Space is full screen
    // every screen is taken.
    if (fullScreenIDs.count(id) || fullScreenIDs.count("Main"))
      out.fullScreen.spaces.push_back(screen.frame);
  }

  const std::vector<Display> displays = Display::all();
  // Looks in both lists: a screen already taken by its Space is not listed again for a window, and
  // two windows covering one screen add it once.
  const auto taken = [&out](const base::Rect& frame) {
    for (const auto& f : out.fullScreen.spaces)
      if (f == frame) return true;
    for (const auto& f : out.fullScreen.windows)
      if (f == frame) return true;
    return false;
  };
  for (const WindowInfo& window : windows) {
    if (!window.isOnScreen && window.title.empty() && !spaceWindows.count(window.id)) continue;
    // Owners of all counted windows are gathered, also those not in `pids`; the displays and the
    // covering windows below are worked out only for the processes asked about.
    out.pids.insert(window.pid);
    const bool asked = pids.count(window.pid) != 0;
    if (asked && !displays.empty()) {
      if (const auto display = Display::best(window.bounds, displays)) {
        if (window.isOnScreen) {
          out.onScreenDisplays[window.pid].insert(*display);
        } else {
          out.otherDisplays[window.pid].insert(*display);
          // An off-screen window cannot cover a screen now, so it ends here, while an on-screen
          // one goes on to the comparison with the screen frames.
          continue;
        }
      }
    }
    if (!window.isOnScreen || !asked) continue;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      if (!framesMatch(window.bounds, serverFrames[i])) continue;
      if (!taken(screens[i].frame)) out.fullScreen.windows.push_back(screens[i].frame);
      break;
    }
  }
  return out;
}

std::map<std::int32_t, std::uint32_t> WindowChecks::displaysOfApps(
    const std::vector<WindowInfo>& onScreen, const std::set<std::int32_t>& pids) {
  const std::vector<Display> displays = Display::all();
  std::map<std::int32_t, std::uint32_t> out;
  for (const WindowInfo& window : onScreen) {
    // The first window that lies on a display settles its app, so `onScreen` must be ordered front
    // to back. A window on no display leaves the app open for its next one.
    if (!pids.count(window.pid) || out.count(window.pid)) continue;
    if (const auto display = Display::best(window.bounds, displays)) out[window.pid] = *display;
  }
  return out;
}

// Position and size are each compared on their own, so the right or bottom edges of matching
// frames can lie up to 2 points apart: x 0 and width 100 match x 1 and width 101.
bool WindowChecks::framesMatch(const base::Rect& a, const base::Rect& b) {
  return std::abs(a.minX() - b.minX()) <= 1.0 && std::abs(a.minY() - b.minY()) <= 1.0 &&
         std::abs(a.width() - b.width()) <= 1.0 && std::abs(a.height() - b.height()) <= 1.0;
}

}  // namespace strandle
