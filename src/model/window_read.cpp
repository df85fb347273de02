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

base::Task<WindowSnapshot> readOffMain(std::optional<FullRead> baseline) {
  co_return DockStore::readWindows(baseline);
}

// Runs the off-main half in a detached task and hands its snapshot to the
// model on the main thread. The model is owned by the application
// controller, not shared, so the task holds it weakly.
base::Task<void> runRead(base::WeakPtr<DockStore> weak, std::optional<FullRead> baseline,
                         double requestTime) {
  const auto read = base::detached(base::QoS::userInitiated, readOffMain(std::move(baseline)));
  WindowSnapshot snapshot = co_await read.value();
  if (DockStore* store = weak.get()) store->finishWindowRead(std::move(snapshot), requestTime);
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
  base::runOnMain(runRead(weakFactory_.weak(), std::move(baseline), t0));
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

  std::vector<WindowInfo> windows = WindowPresence::windowList(WindowPresence::kFullList);
  std::optional<SpaceMap> map = SpaceMap::read(windows);
  std::optional<std::set<std::uint32_t>> known;
  if (map) {
    known.emplace();
    for (const auto& [window, spaces] : map->windowSpaces) known->insert(known->end(), window);
  }
  windows = WindowPresence::dropClosedWindows(windows, known);
  snapshot.full = WindowSnapshot::Full{std::move(windows), std::move(map)};
  return snapshot;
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
    if (snapshot.ids) lastFullRead = FullRead{*snapshot.ids, snapshot.front, t0};
    const bool changed = regroupWindows(std::move(snapshot.full->windows), snapshot.front,
                                        std::move(snapshot.full->spaceMap));
    if (changed || rebuildAfterRead) {
      rebuildAfterRead = false;
      rebuildAnimated(0.35, 0.88);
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
