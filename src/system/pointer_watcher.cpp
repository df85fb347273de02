/*
 * Finds the screen whose frame holds the pointer and publishes its display number. Construction, a
 * change of the screen parameters and a monitored pointer event all end in `update`, which reads
 * the pointer's location afresh instead of taking it from the event. Monitor handlers get there
 * through a main-thread block holding a weak pointer, so a block that runs after destruction does
 * nothing.
 */
#include "system/pointer_watcher.h"

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "dock/display.h"
#include "platform/platform.h"
#include "platform/screens.h"

namespace strandle {

PointerWatcher::PointerWatcher() {
  expectMainThread("PointerWatcher.init");
  screensObserver_ = platform::Platform::current().screens().screenParametersChanged().observe(
      base::weakCallback(weakFactory_.weak(), [](PointerWatcher& w) { w.screensChanged(); }));
  // This also takes the first reading. `onDisplayChange` is still empty then, so that reading
  // calls nobody.
  updateMonitors();
}

PointerWatcher::~PointerWatcher() {
  // The watcher never takes its registration or its monitors away itself;
  // each holds it weakly.
  screensObserver_.release();
  for (const auto& monitor : monitors_) monitor->leaveInstalled();
}

void PointerWatcher::screensChanged() {
  expectMainThread("PointerWatcher.screensChanged");
  updateMonitors();
}

void PointerWatcher::update() {
  auto& mac = platform::Platform::current();
  const base::Point location = mac.events().mouseLocation();
  for (const platform::Screen& screen : mac.screens().screens()) {
    if (!platform::mouseInRect(location, screen.frame)) continue;
    const std::uint32_t number = displayID(screen);
    // A move within the same screen ends here, before observers or the callback hear of it.
    if (display.get() == number) return;
    display.set(number);
    if (onDisplayChange) onDisplayChange();
    return;
  }
}

void PointerWatcher::updateMonitors() {
  // Comes before the screen count, because with one screen no monitor would refresh `display`
  // later.
  update();
  auto& mac = platform::Platform::current();
  if (mac.screens().screens().size() < 2) {
    monitors_.clear();
    return;
  }
  // Going from two screens to three keeps the installed pair; adding another would run `update`
  // twice per event.
  if (!monitors_.empty()) return;
  const base::WeakPtr<PointerWatcher> weak = weakFactory_.weak();
  // Both handlers check that they run on the main thread, and the pointer
  // is read again there.
  auto onMain = [weak] {
    base::performOnMainThread([weak] {
      if (PointerWatcher* w = weak.get()) w->update();
    });
  };
  if (auto global = mac.events().addGlobalMonitor(kMask, [onMain](const platform::Event&) {
        expectMainThread("PointerWatcher.globalMonitor");
        onMain();
      }))
    monitors_.push_back(std::move(global));
  if (auto local = mac.events().addLocalMonitor(
          kMask, [onMain](const platform::Event& event) -> std::optional<platform::Event> {
            expectMainThread("PointerWatcher.localMonitor");
            onMain();
            // What a local monitor returns is what the app goes on to dispatch, so the event is
            // handed back.
            return event;
          }))
    monitors_.push_back(std::move(local));
}

}  // namespace strandle
