// One bar of 40 app tiles drawn from the model: the pinned grid, window apps
// on three desktops and background apps, on the simulated Mac. Measured
// against the 8.33 ms frame of a 120 Hz screen ("frameFraction" is the share
// of one frame):
// - BM_BarFromModel: the model publishes its sections again, and the bar
//   view builds, lays out and draws the bar (what every rebuild costs);
// - BM_BarLayoutFromModel: the same without drawing;
// - BM_OneBadgeChanged: one tile's badge changes (the other tiles are kept);
// - BM_OneBadgeChangedPass: the same without drawing: a pass over that tile;
// - BM_BarUnchanged: a turn in which nothing the bar reads changed: no pass
//   runs and nothing is drawn ("passes" counts the passes that did run);
// - BM_OneTileHovered: the pointer goes between one tile and the bar's
//   padding just above it, never leaving the bar: one tile changes (and the
//   glow moves), and the bar is brought up to date and drawn ("barLeaves"
//   counts moves after which the model no longer saw the pointer on the bar,
//   each of which would read the windows again; there should be none;
//   "tasks" counts the scheduler's work items per move);
// - BM_PointerEntersBarOnTile: the pointer comes onto one tile from just
//   above the bar and leaves it again: besides the tile, the bar is entered
//   and left, and each enter and leave asks the model for a window read
//   (no goal: what an entry costs);
// - BM_PointerMoveNearBar: the pointer moves just above the bar, over no
//   tile: only the glow moves ("barPasses" counts passes over the whole bar
//   per move; there should be none); on the plain bar (/0) and on macOS
//   26's glass island (/1).
// The window keeps its picture: "damaged" is the share of the bar's pixels
// (at scale 2) a draw redrew, on average.
// Times are the thread's own (bench/thread_clock.h).

#include <benchmark/benchmark.h>

#include <string>

#include "app/app_controller.h"
#include "app/morvane_app.h"
#include "bar/bar_controller.h"
#include "bar/bar_hosting_view.h"
#include "bar/bar_panel.h"
#include "base/scheduler.h"
#include "forty_tile_desk.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "thread_clock.h"
#include "ui/renderer.h"

namespace {

using bench::kFrameSeconds;
using Desk = bench::FortyTileDesk;

// The share of the bar's pixels a draw redrew, on average.
benchmark::Counter damagedShare(double pixels, const ui::Window& panel) {
  const double all = panel.frame().width() * panel.frame().height() * 4;
  return benchmark::Counter(pixels / all, benchmark::Counter::kAvgIterations);
}

void BM_BarFromModel(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  ui::renderWindow(*bar.panel, 2);  // warm the caches
  double seconds = 0, damaged = 0;
  for (auto _ : state) {
    const auto start = bench::threadSeconds();
    desk.store().windowAppGroups.edit([](auto&) {});
    bar.hosting->update();
    ui::Bitmap picture = ui::renderWindow(*bar.panel, 2);
    benchmark::DoNotOptimize(picture);
    seconds += bench::threadSeconds() - start;
    damaged += bar.panel->backingStore().lastDamagedPixels();
  }
  state.counters["damaged"] = damagedShare(damaged, *bar.panel);
  state.counters["tiles"] =
      static_cast<double>(desk.store().pinnedItems->size() + desk.store().backgroundItems->size()) +
      [&] {
        double n = 0;
        for (const auto& g : desk.store().windowAppGroups.get())
          n += static_cast<double>(g.items.size());
        return n;
      }();
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_BarFromModel)->Unit(benchmark::kMillisecond);

// The model → view → layout half alone, without drawing.
void BM_BarLayoutFromModel(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  bar.hosting->layoutSubtreeIfNeeded();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = bench::threadSeconds();
    desk.store().windowAppGroups.edit([](auto&) {});
    bar.hosting->update();
    seconds += bench::threadSeconds() - start;
  }
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_BarLayoutFromModel)->Unit(benchmark::kMillisecond);

// One tile's badge changes: the bar is brought up to date and drawn; the
// other tiles are kept ("barPasses" counts passes over the whole bar).
void BM_OneBadgeChanged(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  ui::renderWindow(*bar.panel, 2);
  const std::string id = desk.store().windowAppGroups.get().front().items.front().id;
  double seconds = 0;
  int step = 0;
  const auto passes = bar.hosting->passCount();
  double damaged = 0;
  for (auto _ : state) {
    const auto start = bench::threadSeconds();
    desk.store().badges.edit([&](auto& badges) { badges[id] = std::to_string(step++ % 2 + 1); });
    bar.hosting->update();
    ui::Bitmap picture = ui::renderWindow(*bar.panel, 2);
    benchmark::DoNotOptimize(picture);
    seconds += bench::threadSeconds() - start;
    damaged += bar.panel->backingStore().lastDamagedPixels();
  }
  state.counters["damaged"] = damagedShare(damaged, *bar.panel);
  state.counters["barPasses"] = benchmark::Counter(
      static_cast<double>(bar.hosting->passCount() - passes), benchmark::Counter::kAvgIterations);
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_OneBadgeChanged)->Unit(benchmark::kMillisecond);

// The same change brought up to date without drawing: the pass over the
// tile alone ("scopedPasses" counts them; "barPasses" should stay 0).
void BM_OneBadgeChangedPass(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  bar.hosting->layoutSubtreeIfNeeded();
  const std::string id = desk.store().windowAppGroups.get().front().items.front().id;
  double seconds = 0;
  int step = 0;
  const auto passes = bar.hosting->passCount();
  const auto scoped = bar.hosting->scopedPassCount();
  for (auto _ : state) {
    const auto start = bench::threadSeconds();
    desk.store().badges.edit([&](auto& badges) { badges[id] = std::to_string(step++ % 2 + 1); });
    bar.hosting->update();
    seconds += bench::threadSeconds() - start;
  }
  state.counters["barPasses"] = benchmark::Counter(
      static_cast<double>(bar.hosting->passCount() - passes), benchmark::Counter::kAvgIterations);
  state.counters["scopedPasses"] =
      benchmark::Counter(static_cast<double>(bar.hosting->scopedPassCount() - scoped),
                         benchmark::Counter::kAvgIterations);
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_OneBadgeChangedPass)->Unit(benchmark::kMillisecond);

void BM_BarUnchanged(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  bar.hosting->layoutSubtreeIfNeeded();
  ui::renderWindow(*bar.panel, 2);
  double seconds = 0, passes = 0;
  for (auto _ : state) {
    const auto start = bench::threadSeconds();
    // What a display cycle does: lay out and draw only what needs it.
    if (bar.hosting->needsUpdate()) {
      bar.hosting->update();
      ui::Bitmap picture = ui::renderWindow(*bar.panel, 2);
      benchmark::DoNotOptimize(picture);
      ++passes;
    }
    seconds += bench::threadSeconds() - start;
  }
  state.counters["passes"] = passes;
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_BarUnchanged);

// The centre of a tile, in screen coordinates.
base::Point tileCentre(strandle::BarController::Bar& bar, const std::string& label) {
  return bar.panel->findAccessible(label)->center();
}

// Moves the pointer, then does what a display cycle does.
double moveAndDraw(Desk& desk, strandle::BarController::Bar& bar, base::Point p) {
  desk.mac.movePointer(p);
  desk.scheduler.advanceBy(base::Seconds(0));
  ui::Bitmap picture = ui::renderWindow(*bar.panel, 2);
  benchmark::DoNotOptimize(picture);
  return bar.panel->backingStore().lastDamagedPixels();
}

// Lets the glow fade in (it eases in over a quarter of a second) and draws.
void settle(Desk& desk, strandle::BarController::Bar& bar) {
  desk.scheduler.advanceBy(base::Seconds(1));
  ui::Bitmap picture = ui::renderWindow(*bar.panel, 2);
  benchmark::DoNotOptimize(picture);
}

// The pointer goes between `from` and `to` and the bar is drawn after each
// move; `from` is where it starts.
void hoverBetween(benchmark::State& state, Desk& desk, strandle::BarController::Bar& bar,
                  base::Point from, base::Point to) {
  moveAndDraw(desk, bar, from);
  settle(desk, bar);
  double seconds = 0;
  bool atTo = false;
  const auto passes = bar.hosting->passCount();
  const auto work = desk.scheduler.workRun();
  double damaged = 0, leaves = 0;
  for (auto _ : state) {
    atTo = !atTo;
    const double start = bench::threadSeconds();
    damaged += moveAndDraw(desk, bar, atTo ? to : from);
    seconds += bench::threadSeconds() - start;
    if (!desk.store().isPointerOnBar) ++leaves;
  }
  state.counters["damaged"] = damagedShare(damaged, *bar.panel);
  state.counters["barPasses"] = benchmark::Counter(
      static_cast<double>(bar.hosting->passCount() - passes), benchmark::Counter::kAvgIterations);
  state.counters["barLeaves"] = benchmark::Counter(leaves, benchmark::Counter::kAvgIterations);
  state.counters["tasks"] = benchmark::Counter(static_cast<double>(desk.scheduler.workRun() - work),
                                               benchmark::Counter::kAvgIterations);
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}

void BM_OneTileHovered(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  const auto tile = bar.panel->findAccessible("App 20");
  // In the bar's padding above the tile: on the bar, over no tile.
  const base::Point padding{tile->center().x, bar.panel->frame().maxY() - 1};
  if (tile->screenFrame.contains(padding) || !bar.panel->frame().contains(padding)) {
    state.SkipWithError("the point in the padding is not on the bar beside the tile");
    return;
  }
  hoverBetween(state, desk, bar, padding, tile->center());
}
BENCHMARK(BM_OneTileHovered)->Unit(benchmark::kMillisecond);

void BM_PointerEntersBarOnTile(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  const base::Point tile = tileCentre(bar, "App 20");
  hoverBetween(state, desk, bar, {tile.x, bar.panel->frame().maxY() + 20}, tile);
}
BENCHMARK(BM_PointerEntersBarOnTile)->Unit(benchmark::kMillisecond);

// Run over the plain bar, and (argument 1) over the glass island of macOS
// 26, where the glow lies on glass that blurs what is drawn beneath it.
void BM_PointerMoveNearBar(benchmark::State& state) {
  Desk desk(state.range(0) ? bench::kGlassIsland : "");
  auto& bar = desk.bar();
  const base::Point tile = tileCentre(bar, "App 20");
  const double y = bar.panel->frame().maxY() + 20;
  moveAndDraw(desk, bar, {tile.x, y});
  settle(desk, bar);
  double seconds = 0;
  int step = 0;
  const auto passes = bar.hosting->passCount();
  double damaged = 0;
  for (auto _ : state) {
    const double start = bench::threadSeconds();
    damaged += moveAndDraw(desk, bar, {tile.x + (step++ % 2 ? 6 : 0), y});
    seconds += bench::threadSeconds() - start;
  }
  state.counters["damaged"] = damagedShare(damaged, *bar.panel);
  state.counters["barPasses"] = benchmark::Counter(
      static_cast<double>(bar.hosting->passCount() - passes), benchmark::Counter::kAvgIterations);
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_PointerMoveNearBar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
