// The window read pipeline. No notification tells of another app's new,
// moved or closed window, so the model polls: every request goes through
// `requestWindowRead`, which folds requests into at most one running read
// and one follow-up, and holds them while Spaces slide. A read compares two
// cheap listings with the last full read (reused for less than 2.0 s) off
// the main thread and takes the full list, the Space map and the closed-
// window check only when they differ; back on the main thread the apps are
// regrouped and the sections rebuilt when something moved.

#include "model/dock_store.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "system/lost_pids.h"
#include "system/space_switch_log.h"
#include "system/window_presence.h"
#include "ui/animation.h"

namespace strandle {

namespace {

constexpr double kBaselineAge = 2.0;

std::string ms(double seconds) {
  return std::to_string(static_cast<long long>(seconds * 1000));
}

void note(const std::string& text) {
  SpaceSwitchLog::note("windows", text, SwitchClock::Kind::within);
}

// The snapshot travels in a shared pointer: awaiting a task's value copies
// it, and the lists and the Space map are worth no copy.
base::Task<std::shared_ptr<WindowSnapshot>> readOffMain(std::optional<FullRead> baseline) {
  co_return std::make_shared<WindowSnapshot>(DockStore::readWindows(baseline));
}

// Runs the off-main half in a detached task and hands its snapshot to the
// model on the main thread. The task holds the model until the second half
// has run: a read in flight always ends, and clears `isReadingWindows`.
base::Task<void> runRead(std::shared_ptr<DockStore> store, std::optional<FullRead> baseline,
                         double requestTime) {
  const auto read = base::detached(base::QoS::userInitiated, readOffMain(std::move(baseline)));
  const std::shared_ptr<WindowSnapshot> snapshot = co_await read.value();
  // Read by this task alone once it is done: its value is moved out.
  store->finishWindowRead(std::move(*snapshot), requestTime);
}

}  // namespace

void DockStore::requestWindowRead(bool rebuild) {
  rebuildAfterRead = rebuildAfterRead || rebuild;
  if (isSwitchingSpaces) {
    hasHeldRead = true;
    return;
  }
  if (isReadingWindows) {
    readAgain = true;
    return;
  }
  isReadingWindows = true;
  const double t0 = base::mediaTime();
  std::optional<FullRead> baseline;
  if (lastFullRead && !rebuildAfterRead && t0 - lastFullRead->time < kBaselineAge)
    baseline = lastFullRead;
  base::runOnMain(runRead(shared_from_this(), std::move(baseline), t0));
}

WindowSnapshot DockStore::readWindows(const std::optional<FullRead>& baseline) {
  WindowSnapshot snapshot;
  if (const auto create = WindowPresence::windowListCreate()) {
    if (auto numbers = (*create)(WindowPresence::kFullList, 0))
      snapshot.ids.emplace(numbers->begin(), numbers->end());
  }
  snapshot.front = WindowPresence::windowList(WindowPresence::kOnScreenList);
  if (baseline && snapshot.ids && *snapshot.ids == baseline->ids &&
      snapshot.front == baseline->front)
    return snapshot;

  snapshot.full = readFull();
  return snapshot;
}

WindowSnapshot::Full DockStore::readFull() {
  WindowSnapshot::Full full;
  full.windows = WindowPresence::windowList(WindowPresence::kFullList);
  if (const std::optional<platform::PlistValue> spaces = SpaceMap::description()) {
    full.spaceMap = SpaceMap::read(*spaces, full.windows);
  }
  const std::function<bool(std::uint32_t)> known = [&full](std::uint32_t window) {
    return full.spaceMap->windowSpaces.count(window) != 0;
  };
  full.windows =
      WindowPresence::dropClosedWindows(std::move(full.windows), full.spaceMap ? &known : nullptr);
  return full;
}

void DockStore::finishWindowRead(WindowSnapshot snapshot, double t0) {
  const double t1 = base::mediaTime();
  isReadingWindows = false;
  const std::string read = "window list read in " + ms(t1 - t0) + " ms";
  if (isSwitchingSpaces) {
    hasHeldRead = true;
    readAgain = false;
    note(read + ", dropped since Spaces are sliding");
    return;
  }
  if (!snapshot.full) {
    note(read + "; no window came, went or changed on screen");
  } else {
    // The screens and displays are read once for the regroup and the rebuild.
    const std::vector<platform::Screen> screens = platform::Platform::current().screens().screens();
    const std::vector<Display> displays = Display::all(screens);
    if (snapshot.ids)
      lastFullRead = FullRead{std::move(*snapshot.ids), std::move(snapshot.front), t0};
    const std::vector<WindowInfo>& front = snapshot.ids ? lastFullRead->front : snapshot.front;
    const bool changed = regroupWindows(std::move(*snapshot.full), front, screens, displays);
    if (changed || rebuildAfterRead) {
      rebuildAfterRead = false;
      rebuildAnimated(0.35, 0.88, displays);
      const double t2 = base::mediaTime();
      note(read + "; icons regrouped in " + ms(t2 - t1) +
           " ms, the view kit animates them for 0.35 s");
    } else {
      note(read + "; nothing to regroup");
    }
  }
  if (readAgain) {
    readAgain = false;
    requestWindowRead(false);
  }
}

void DockStore::pointerCheck() {
  if (isPointerOnBar) {
    const base::Point pointer = platform::Platform::current().events().mouseLocation();
    for (const base::Rect& frame : barFrames) {
      if (frame.contains(pointer)) {
        requestWindowRead(false);
        return;
      }
    }
    isPointerOnBar = false;
    regroupingIDs.clear();
    requestWindowRead(true);
  }
  requestWindowRead(false);
}

void DockStore::readSoonAfterInput() {
  const base::WeakPtr<DockStore> weak = weakFactory_.weak();
  for (const double delay : {0.1, 0.25, 0.4, 0.55, 0.7}) {
    base::runOnMain([](base::WeakPtr<DockStore> weak, double delay) -> base::Task<void> {
      co_await base::sleep(base::Seconds(delay));
      if (DockStore* store = weak.get()) store->requestWindowRead(false);
    }(weak, delay));
  }
}

}  // namespace strandle
