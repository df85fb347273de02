// The Accessibility side of windows: an app's own window list, the element of
// a known window, raising, and the closed-window check with its cache.

#include <cstring>

#include "base/lock.h"
#include "base/scheduler.h"
#include "base/time.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "platform/private_functions.h"
#include "system/ax_read.h"
#include "system/diagnostics.h"
#include "system/window_presence.h"

namespace strandle {

namespace {

namespace ax = platform::ax;

platform::Accessibility& accessibility() {
  return platform::Platform::current().accessibility();
}

// `_AXUIElementGetWindow`: the window number, or nothing on an error or 0.
std::optional<std::uint32_t> windowNumber(const platform::AXElement& element) {
  // Looked up by name at run time; without the function no element can be matched to a window
  // number, so callers skip them all.
  const auto getWindow =
      platform::Platform::current().symbols().lookup(platform::sym::AXUIElementGetWindow);
  if (!getWindow) return std::nullopt;
  std::uint32_t number = 0;
  if ((*getWindow)(element, &number) != platform::AXError::success || number == 0)
    return std::nullopt;
  return number;
}

// The process-wide cache of closed-window checks, copied out and replaced
// whole under its lock.
struct ClosedCheckCache {
  // Held just to copy or replace the map, not while an app is being questioned, since an app may
  // take long to answer.
  base::UnfairLock lock;
  std::map<std::int32_t, WindowPresence::ClosedCheck> checks;
};

ClosedCheckCache& closedCheckCache() {
  return base::Scheduler::current().processShared<ClosedCheckCache>();
}

// The 20-byte remote token of one try: pid, four zero bytes, the code
// "coco", the element counter.
platform::PlistData remoteToken(std::int32_t pid, std::uint64_t counter) {
  // The zero fill supplies bytes 4 to 7. The pid takes bytes 0 to 3, the code 8 to 11 and the
  // counter 12 to 19, which ends exactly at the token's size.
  platform::PlistData token(20, 0);
  const std::uint32_t code = 0x636F636F;
  std::memcpy(token.data(), &pid, 4);
  std::memcpy(token.data() + 8, &code, 4);
  std::memcpy(token.data() + 12, &counter, 8);
  return token;
}

}  // namespace

std::optional<std::vector<AppWindow>> WindowPresence::appWindows(std::int32_t pid,
                                                                 std::optional<float> timeout) {
  std::vector<AppWindow> out;
  // An empty list here, not an absent one: callers read absence as an app that did not answer.
  if (pid <= 0 || !accessibility().isProcessTrusted()) return out;
  const platform::AXElement app = accessibility().createApplication(pid);
  if (timeout) accessibility().setMessagingTimeout(app, *timeout);

  const double start = base::mediaTime();
  const auto result = accessibility().copyAttributeValue(app, ax::kWindows);
  Diagnostics::recordAXCall(app, start);
  // Just this error counts as no answer. Any other failure goes on as an empty list, which the
  // closed-window check takes to mean that the app reports no windows.
  if (result.error == platform::AXError::cannotComplete) return std::nullopt;
  const std::vector<platform::AXElement> elements =
      result.ok() ? result.value.elementArray().value_or(std::vector<platform::AXElement>{})
                  : std::vector<platform::AXElement>{};

  for (const platform::AXElement& element : elements) {
    const auto subrole = axStringAttribute(ax::kSubrole, element);
    if (!subrole) continue;
    // A window without a subrole, with another subrole or without a number is left out. A title,
    // minimised state or frame that cannot be read merely falls back to its default below.
    if (*subrole != ax::kStandardWindowSubrole && *subrole != ax::kDialogSubrole) continue;
    const auto number = windowNumber(element);
    if (!number) continue;
    AppWindow window;
    window.id = *number;
    window.element = element;
    window.pid = pid;
    window.title = axStringAttribute(ax::kTitle, element).value_or("");
    window.isMinimized = axBoolAttribute(ax::kMinimized, element).value_or(false);
    window.frame = frame(element).value_or(base::Rect(0, 0, 0, 0));
    out.push_back(std::move(window));
  }
  return out;
}

// Both attributes must be read and hold the expected kind of value; half a rectangle is never
// returned.
std::optional<base::Rect> WindowPresence::frame(const platform::AXElement& element) {
  const auto position = axValueAttribute(ax::kPosition, element);
  if (!position) return std::nullopt;
  const auto size = axValueAttribute(ax::kSize, element);
  if (!size) return std::nullopt;
  const auto point = position->point();
  const auto extent = size->size();
  if (!point || !extent) return std::nullopt;
  return base::Rect(*point, *extent);
}

// Takes windows of any subrole, unlike `appWindows`. An app that gives no list yields an empty
// map, and if two elements share a number the later one stays.
std::map<std::uint32_t, platform::AXElement> WindowPresence::windowsByID(std::int32_t pid) {
  std::map<std::uint32_t, platform::AXElement> out;
  const platform::AXElement app = accessibility().createApplication(pid);
  for (const platform::AXElement& element :
       axElementsAttribute(ax::kWindows, app).value_or(std::vector<platform::AXElement>{}))
    if (const auto number = windowNumber(element)) out[*number] = element;
  return out;
}

void WindowPresence::raise(const std::vector<WindowInfo>& windows) {
  if (!accessibility().isProcessTrusted()) return;
  std::map<std::int32_t, std::map<std::uint32_t, platform::AXElement>> byProcess;
  for (const WindowInfo& window : windows) {
    auto it = byProcess.find(window.pid);
    // Each process is asked once per call, and an empty result is kept too: three windows of one
    // pid cost one listing.
    if (it == byProcess.end()) it = byProcess.emplace(window.pid, windowsByID(window.pid)).first;
    const auto element = it->second.find(window.id);
    if (element != it->second.end()) accessibility().performAction(element->second, ax::kRaise);
  }
}

std::optional<AppWindow> WindowPresence::resolve(const AppWindow& window) {
  // An element already present is returned as it is, without asking whether its window still
  // exists.
  if (window.element) return window;
  // An app that did not answer is treated like one that does not list the window: the search goes
  // on with tokens. A match here carries freshly read title, state and frame.
  for (const AppWindow& listed : appWindows(window.pid).value_or(std::vector<AppWindow>{})) {
    if (listed.id == window.id) return listed;
  }
  if (!accessibility().isProcessTrusted()) return std::nullopt;
  const auto create = platform::Platform::current().symbols().lookup(
      platform::sym::AXUIElementCreateWithRemoteToken);
  if (!create) return std::nullopt;

  // Element identifiers 0, 1, 2 … in turn, for at most 0.25 s.
  const base::Date deadline = base::Date::now().adding(base::Seconds(kTokenSearch));
  // The time is checked before each try, so one slow try can run past the deadline.
  for (std::uint64_t counter = 0; base::Date::now() < deadline; ++counter) {
    const auto element = (*create)(remoteToken(window.pid, counter));
    if (!element) continue;
    // The number alone does not settle it: the element must also have the window role. A failed
    // read matches neither test.
    if (windowNumber(*element) != std::optional<std::uint32_t>(window.id)) continue;
    if (axStringAttribute(ax::kRole, *element) != std::optional<std::string>(ax::kWindowRole))
      continue;
    // Only the element is new; title, frame and the rest stay as the caller passed them.
    AppWindow found = window;
    found.element = *element;
    return found;
  }
  return std::nullopt;
}

std::vector<WindowInfo> WindowPresence::dropClosedWindows(
    std::vector<WindowInfo> windows, const std::optional<std::set<std::uint32_t>>& known) {
  // An absent set means there is no Space map and nothing is dropped. An empty set is a map that
  // places no window, so every off-screen titled window becomes a candidate.
  if (!known) return dropClosedWindows(std::move(windows), nullptr);
  const std::function<bool(std::uint32_t)> isKnown = [&known](std::uint32_t window) {
    return known->count(window) != 0;
  };
  return dropClosedWindows(std::move(windows), &isKnown);
}

std::vector<WindowInfo> WindowPresence::dropClosedWindows(
    std::vector<WindowInfo> windows, const std::function<bool(std::uint32_t)>* isKnown) {
  if (!isKnown || !accessibility().isProcessTrusted()) return windows;

  // Only what neither the on-screen list nor the Space map accounts for.
  std::map<std::int32_t, std::set<std::uint32_t>> hidden;
  for (const WindowInfo& window : windows)
    if (!window.isOnScreen && !window.title.empty() && !(*isKnown)(window.id))
      hidden[window.pid].insert(window.id);
  ClosedCheckCache& cache = closedCheckCache();
  // Nothing to check: the cache keeps no process, the list stays as it is.
  if (hidden.empty()) {
    cache.lock.withLock([&] { cache.checks.clear(); });
    return windows;
  }

  const double now = base::uptime().count();
  // Working on a copy leaves the lock free during the questions below.
  const std::map<std::int32_t, ClosedCheck> copy =
      cache.lock.withLock([&] { return cache.checks; });

  std::map<std::int32_t, ClosedCheck> checks;
  for (const auto& [pid, numbers] : hidden) {
    // A check is reused only for the same candidates and while under 30 s old. Candidates 7 and 9
    // checked at 100 s are reused at 120 s, but asked again at 130 s or once 11 joins them. Reuse
    // keeps the old time, so it does not extend a check's life.
    const auto old = copy.find(pid);
    if (old != copy.end() && old->second.hidden == numbers &&
        now - old->second.time < kClosedCheckAge)
      checks.emplace(pid, old->second);
  }
  // An app that does not answer says nothing about its windows: it keeps
  // them, and the next call asks it again.
  std::set<std::int32_t> unanswered;
  for (const auto& [pid, numbers] : hidden) {
    if (checks.count(pid)) continue;
    const auto listed = appWindows(pid);
    if (!listed) {
      unanswered.insert(pid);
      continue;
    }
    ClosedCheck check{numbers, {}, now};
    for (const AppWindow& window : *listed) check.listed.insert(window.id);
    checks.emplace(pid, std::move(check));
  }
  // Replacing the whole map also removes processes that no longer have candidates and those that
  // did not answer.
  cache.lock.withLock([&] { cache.checks = checks; });

  // With candidates 7 and 9 and an app that lists 7, only 9 is dropped. The unanswered test must
  // come before `at`, which throws for a pid without a check; every other candidate's pid has one
  // by now.
  std::erase_if(windows, [&](const WindowInfo& window) {
    const auto candidates = hidden.find(window.pid);
    if (candidates == hidden.end() || !candidates->second.count(window.id) ||
        unanswered.count(window.pid))
      return false;
    return !checks.at(window.pid).listed.count(window.id);
  });
  return windows;
}

std::map<std::int32_t, WindowPresence::ClosedCheck> WindowPresence::closedChecks() {
  ClosedCheckCache& cache = closedCheckCache();
  return cache.lock.withLock([&] { return cache.checks; });
}

}  // namespace strandle
