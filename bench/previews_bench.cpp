// A pointer sweeping back and forth across one bar of 40 tiles at 120 moves a
// second, on the simulated Mac: each move goes through the hover tracking to
// the previews and the tips (hover entries, leave tracking, picture
// preparation near the pointer) and the virtual clock then runs one 120 Hz
// frame of the program's work (the bubble's springs, pending folds, the
// captures). "frameFraction" is the share of the 8.33 ms frame that one move
// and its frame cost, in the thread's own time (bench/thread_clock.h), as
// the other bar benches count it; "tiles" how many tiles the sweep crosses;
// "pictures" the window pictures taken per move and "smallCopies" the small
// copies drawn per move (a picture the window server handed out again keeps
// the copy made from it); "firstSweepFraction" the share of a move in the
// first sweep out and back, which takes each window's first picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_controller.h"
#include "app/morvane_app.h"
#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "base/scheduler.h"
#include "flights/window_animator.h"
#include "forty_tile_desk.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "previews/preview_controller.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "system/thumbnail_service.h"
#include "thread_clock.h"

namespace {

using bench::kFrameSeconds;
using Desk = bench::FortyTileDesk;

// Two seconds of a steady sweep from one end of the bar to the other.
constexpr int kSteps = 240;

// Window pictures taken so far, and small copies drawn.
int picturesTaken(Desk& desk) {
  return desk.store().animator().thumbnails().picturesStored();
}
int smallCopiesDrawn(Desk& desk) {
  return desk.store().animator().thumbnails().smallCopiesDrawn();
}

// Where the sweep stands after `move` moves: out over kSteps, then back.
int sweepStep(int move) {
  const int m = move % (2 * kSteps);
  return m <= kSteps ? m : 2 * kSteps - m;
}

// Runs the sweep's moves through `oneMove`. The first sweep out and back is
// timed on its own ("firstSweepFraction"): it takes each window's first
// picture, as any first hover of a tile must. The iterations then go on
// sweeping over tiles whose windows have not changed since.
template <class OneMove>
void sweep(benchmark::State& state, Desk& desk, OneMove oneMove) {
  double first = 0;
  int moves = 0;
  for (; moves < 2 * kSteps; ++moves) {
    const double start = bench::threadSeconds();
    oneMove(sweepStep(moves));
    first += bench::threadSeconds() - start;
  }
  double seconds = 0;
  const int pictures = picturesTaken(desk);
  const int copies = smallCopiesDrawn(desk);
  for (auto _ : state) {
    const double start = bench::threadSeconds();
    oneMove(sweepStep(moves++));
    seconds += bench::threadSeconds() - start;
  }
  state.counters["pictures"] =
      benchmark::Counter(picturesTaken(desk) - pictures, benchmark::Counter::kAvgIterations);
  state.counters["smallCopies"] =
      benchmark::Counter(smallCopiesDrawn(desk) - copies, benchmark::Counter::kAvgIterations);
  state.counters["firstSweepFraction"] = first / (2 * kSteps) / kFrameSeconds;
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}

void BM_PointerAcrossTheTiles(benchmark::State& state) {
  Desk desk;
  const base::Rect bar = desk.bar().panel->frame();
  const double y = bar.midY();
  sweep(state, desk, [&](int step) {
    const double x = bar.minX() + 4 + (bar.width() - 8) * step / kSteps;
    desk.mac.movePointer({x, y});
    desk.scheduler.advanceBy(base::Seconds(kFrameSeconds));
  });
  state.counters["tiles"] = 40;
}
BENCHMARK(BM_PointerAcrossTheTiles)->Unit(benchmark::kMicrosecond);

// The previews' own share of the same sweep: the hover entries, the leave
// tracking and the preparation near the pointer called for each move as the
// tiles would call them, then one frame; the bar itself is not redrawn.
void BM_PreviewsAcrossTheTiles(benchmark::State& state) {
  Desk desk;
  strandle::AppController& app = desk.app.delegate().controller();
  strandle::PreviewController& previews = app.previews();
  const auto& groups = app.store().windowAppGroups.get();
  const base::Rect bar = desk.bar().panel->frame();
  // 40 slots across the bar; a window-app tile's slot hovers its app.
  struct Slot {
    base::Rect frame;
    const strandle::DockItem* item = nullptr;
    const strandle::DisplayGroup* group = nullptr;
  };
  std::vector<Slot> slots;
  for (int i = 0; i < 40; ++i) {
    const double w = bar.width() / 40;
    Slot slot{{bar.minX() + i * w, bar.minY() + 4, w, bar.height() - 8}};
    for (const auto& [key, icon] : previews.icons) {
      if (!icon.frame.contains(slot.frame.mid())) continue;
      for (const auto& g : groups)
        for (const auto& item : g.items)
          if (item.id == icon.itemID && key.rfind(g.id() + ":", 0) == 0) {
            slot.item = &item;
            slot.group = &g;
          }
    }
    slots.push_back(slot);
  }
  int last = -1;
  sweep(state, desk, [&](int step) {
    const double x = bar.minX() + 4 + (bar.width() - 8) * step / kSteps;
    const int at = std::min(39, static_cast<int>((x - bar.minX()) / (bar.width() / 40)));
    desk.mac.movePointer({x, bar.maxY() + 200});  // off the bar: nothing of the bar redraws
    previews.prepareNearPointer({x, bar.midY()});
    if (at != last) {
      if (last >= 0) previews.iconLeft();
      const Slot& slot = slots[static_cast<std::size_t>(at)];
      if (slot.item)
        previews.iconHovered(slot.frame, *slot.item, slot.group, std::nullopt);
      else
        previews.labelHovered(slot.frame, "Tile " + std::to_string(at), std::nullopt, std::nullopt);
      last = at;
    }
    desk.scheduler.advanceBy(base::Seconds(kFrameSeconds));
  });
}
BENCHMARK(BM_PreviewsAcrossTheTiles)->Unit(benchmark::kMicrosecond);

}  // namespace
