// Bringing one window of an app forward. A window on a shown Space is
// un-minimised, raised and its app activated at once. A window on a Space
// nobody looks at is reached by sliding its display there with the Mission
// Control shortcut, one press a Space, counted from where a running slide
// is heading; a task polls the Space map every 0.03 s for at most 2.0 s and
// then raises the window through the window server and Accessibility. Where
// no key can be posted, the window is raised without a switch.

#include <algorithm>

#include "base/main_thread.h"
#include "dock/display.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/accessibility.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/private_functions.h"
#include "platform/screens.h"
#include "system/lost_pids.h"
#include "system/spaces.h"

namespace strandle {

namespace {

constexpr double kSlideWait = 2.0;
constexpr double kSlidePoll = 0.03;

base::Task<void> raiseAfter(AppWindow window, std::int32_t pid,
                            std::optional<DockStore::Origin> origin) {
  DockStore::raiseWindowAfterSpaceSwitch(window, pid, origin);
  co_return;
}

void raiseDetached(AppWindow window, std::int32_t pid, std::optional<DockStore::Origin> origin) {
  base::detached(base::QoS::userInitiated, raiseAfter(std::move(window), pid, origin));
}

// Waits until the window server shows `target`, or 2.0 s, then raises the
// window; a newer switch cancels it, and then nothing is raised.
base::Task<void> followSlide(base::WeakPtr<DockStore> weak, std::uint64_t target, AppWindow window,
                             std::int32_t pid, DockStore::Origin origin) {
  const base::Instant deadline = base::continuousNow() + base::Seconds(kSlideWait);
  for (;;) {
    const auto map = SpaceMap::read({});
    if (map && map->shown.count(target)) break;
    if (!(base::continuousNow() < deadline)) break;
    co_await base::sleep(base::Seconds(kSlidePoll));
    if (base::isCancelled()) co_return;
  }
  if (DockStore* store = weak.get()) store->slide.reset();
  const auto raise = base::detached(base::QoS::userInitiated, raiseAfter(window, pid, origin));
  co_await raise.value();
}

std::optional<std::size_t> indexOf(const std::vector<std::uint64_t>& list, std::uint64_t space) {
  const auto it = std::find(list.begin(), list.end(), space);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

}  // namespace

void DockStore::focus(const AppWindow& window, const platform::RunningApplicationRef& app) {
  expectMainThread("DockStore.focus");
  if (!app) return;
  const std::int32_t pid = LostPIDs::pid(*app);
  if (window.isOnOtherSpace) {
    animator_->lastActivation = WindowAnimator::Activation{pid, base::Date::now()};
    noteFrontWindow(window);
    goToWindowSpace(window, app);
    return;
  }
  auto& ax = platform::Platform::current().accessibility();
  if (window.isMinimized && window.element)
    ax.setAttributeValue(*window.element, platform::ax::kMinimized, platform::AXValue(false));
  if (app->isHidden()) app->unhide();
  if (window.element) {
    ax.setAttributeValue(*window.element, platform::ax::kMain, platform::AXValue(true));
    ax.performAction(*window.element, platform::ax::kRaise);
  }
  app->activate(false);
  animator_->lastActivation = WindowAnimator::Activation{pid, base::Date::now()};
  noteFrontWindow(window);
}

void DockStore::noteFrontWindow(const AppWindow& window) {
  expectMainThread("DockStore.noteFrontWindow");
  const std::int32_t pid = window.pid;
  const std::vector<Display> displays = Display::all();
  const auto display = Display::best(window.frame, displays);
  if (spaceMap) {
    const auto space = spaceMap->space(window.id, display);
    const auto known = frontSpaces->find(pid);
    if (space && (known == frontSpaces->end() || known->second != *space))
      frontSpaces.edit([&](auto& spaces) { spaces[pid] = *space; });
  }
  if (platform::Platform::current().screens().screens().size() >= 2 && display) {
    const auto known = frontDisplays->find(pid);
    if (known == frontDisplays->end() || known->second != *display)
      frontDisplays.edit([&](auto& map) { map[pid] = *display; });
  }
}

void DockStore::goToWindowSpace(const AppWindow& window,
                                const platform::RunningApplicationRef& app) {
  expectMainThread("DockStore.goToWindowSpace");
  const std::int32_t pid = LostPIDs::pid(*app);
  const auto front = platform::Platform::current().workspace().frontmostApplication();
  const std::int32_t frontPID = front ? LostPIDs::pid(*front) : 0;
  const std::optional<SpaceMap> fresh = SpaceMap::read({});
  const auto display = Display::best(window.frame, Display::all());

  std::optional<std::uint64_t> target;
  if (display && spaceMap) target = spaceMap->space(window.id, display);
  std::optional<std::uint64_t> shown;
  if (display && fresh && fresh->spaces.count(*display)) shown = fresh->shownSpace(*display);
  // Path A: nothing to switch with, or nobody in front to give the old Space back to.
  if (!target || !shown || !front) return raiseDetached(window, pid, std::nullopt);

  const Origin origin{*shown, frontPID};
  const std::vector<std::uint64_t>& list = fresh->spaces.at(*display);
  const std::uint64_t start = slide && indexOf(list, slide->space) ? slide->space : *shown;
  const auto i = indexOf(list, start);
  const auto j = indexOf(list, *target);
  // Path B: raised through the window server without a switch.
  if (!i || !j) return raiseDetached(window, pid, origin);
  if (*i != *j) {
    if (!canSwitchSpaces(*display)) return raiseDetached(window, pid, origin);
    if (!Spaces::switchSpace(static_cast<int>(*j) - static_cast<int>(*i)))
      return raiseDetached(window, pid, origin);
  }
  if (slide) slide->task.cancel();
  auto task = base::runOnMain(followSlide(weakFactory_.weak(), *target, window, pid, origin));
  slide = Slide{*target, std::move(task)};
}

bool DockStore::canSwitchSpaces(std::uint32_t display) const {
  auto& mac = platform::Platform::current();
  const auto screens = mac.screens().screens();
  if (screens.size() < 2) return true;
  if (!spaceMap || spaceMap->owners.empty()) return true;
  const base::Point pointer = mac.events().mouseLocation();
  for (const platform::Screen& screen : screens)
    if (platform::mouseInRect(pointer, screen.frame)) return displayID(screen) == display;
  return false;
}

void DockStore::raiseWindowAfterSpaceSwitch(const AppWindow& window, std::int32_t pid,
                                            std::optional<Origin> origin) {
  auto& mac = platform::Platform::current();
  const auto resolved = WindowPresence::resolve(window);
  if (!Spaces::focusWindow(window.id, pid)) {
    if (const auto app = mac.workspace().runningApplication(pid)) app->activate(false);
    return;
  }
  if (resolved && resolved->element) {
    mac.accessibility().setAttributeValue(*resolved->element, platform::ax::kMain,
                                          platform::AXValue(true));
    mac.accessibility().performAction(*resolved->element, platform::ax::kRaise);
  }
  if (!origin || pid == origin->frontPID) return;
  // The app in front when the switch began stays the front one of the Space the user left.
  const auto connection = mac.symbols().lookup(platform::sym::CGSMainConnectionID);
  const auto processForPID = mac.symbols().lookup(platform::sym::GetProcessForPID);
  const auto setFront = mac.symbols().lookup(platform::sym::SLSSpaceSetFrontPSN);
  if (!connection || !processForPID || !setFront) return;
  platform::ProcessSerialNumber psn{};
  if ((*processForPID)(origin->frontPID, &psn) != 0) return;
  (*setFront)((*connection)(), origin->space, psn);
}

}  // namespace strandle
