// A pointer sweeping back and forth across one bar of 40 tiles at 120 moves a
// second, on the simulated Mac: each move goes through the hover tracking to
// the previews and the tips (hover entries, leave tracking, picture
// preparation near the pointer) and the virtual clock then runs one 120 Hz
// frame of the program's work (the bubble's springs, pending folds, the
// captures). "frameFraction" is the share of the 8.33 ms frame that one move
// and its frame cost; "tiles" how many tiles the sweep crosses.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_controller.h"
#include "app/morvane_app.h"
#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "base/scheduler.h"
#include "forty_tile_desk.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "previews/preview_controller.h"
#include "sim/mac.h"
#include "sim/scenario.h"

namespace {

using bench::kFrameSeconds;
using Desk = bench::FortyTileDesk;

void BM_PointerAcrossTheTiles(benchmark::State& state) {
  Desk desk;
  const base::Rect bar = desk.bar().panel->frame();
  // Two seconds of a steady sweep from one end of the bar to the other.
  const int steps = 240;
  const double y = bar.midY();
  int step = 0, direction = 1;
  double seconds = 0;
  for (auto _ : state) {
    const double x = bar.minX() + 4 + (bar.width() - 8) * step / steps;
    const auto start = std::chrono::steady_clock::now();
    desk.mac.movePointer({x, y});
    desk.scheduler.advanceBy(base::Seconds(kFrameSeconds));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    step += direction;
    if (step == steps || step == 0) direction = -direction;
  }
  state.counters["tiles"] = 40;
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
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
  const int steps = 240;
  int step = 0, direction = 1, last = -1;
  double seconds = 0;
  for (auto _ : state) {
    const double x = bar.minX() + 4 + (bar.width() - 8) * step / steps;
    const int at = std::min(39, static_cast<int>((x - bar.minX()) / (bar.width() / 40)));
    const auto start = std::chrono::steady_clock::now();
    desk.mac.movePointer({x, bar.maxY() + 200});  // off the bar: nothing of the bar redraws
    previews.prepareNearPointer({x, bar.midY()});
    if (at != last) {
      if (last >= 0) previews.iconLeft();
      const Slot& slot = slots[at];
      if (slot.item)
        previews.iconHovered(slot.frame, *slot.item, slot.group, std::nullopt);
      else
        previews.labelHovered(slot.frame, "Tile " + std::to_string(at), std::nullopt, std::nullopt);
      last = at;
    }
    desk.scheduler.advanceBy(base::Seconds(kFrameSeconds));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    step += direction;
    if (step == steps || step == 0) direction = -direction;
  }
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_PreviewsAcrossTheTiles)->Unit(benchmark::kMicrosecond);

}  // namespace
