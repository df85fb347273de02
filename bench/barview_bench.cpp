// One bar of 40 app tiles drawn from the model: the pinned grid, window apps
// on three desktops and background apps, on the simulated Mac. Measured
// against the 8.33 ms frame of a 120 Hz screen ("frameFraction" is the share
// of one frame):
// - BM_BarFromModel: the model publishes its sections again, and the bar
//   view builds, lays out and draws the bar (what every rebuild costs);
// - BM_BarLayoutFromModel: the same without drawing;
// - BM_BarUnchanged: a turn in which nothing the bar reads changed: no pass
//   runs and nothing is drawn ("passes" counts the passes that did run);
// - BM_OneTileHovered: the pointer comes onto one tile from just above the
//   bar and leaves it again: one tile changes (and the glow moves), and the
//   bar is brought up to date and drawn;
// - BM_PointerMoveNearBar: the pointer moves just above the bar, over no
//   tile: only the glow moves ("barPasses" counts passes over the whole bar
//   per move; there should be none).
// Times are the thread's own (bench/thread_clock.h).

#include <benchmark/benchmark.h>

#include <string>

#include "app/app_controller.h"
#include "app/morvane_app.h"
#include "bar/bar_controller.h"
#include "bar/bar_hosting_view.h"
#include "bar/bar_panel.h"
#include "base/scheduler.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "thread_clock.h"
#include "ui/renderer.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 120;

// 14 pinned apps, 20 apps with windows on three desktops, 5 apps and the
// Finder without windows: 40 tiles.
std::string desk() {
  std::string pinned = R"("com.apple.finder")", apps;
  for (int i = 0; i < 40; ++i) {
    const std::string bundle = "com.example.App" + std::to_string(i);
    if (i < 13) pinned += ",\"" + bundle + "\"";
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", i * 37 % 255, i * 91 % 255, i * 53 % 255);
    std::string windows;
    if (i >= 10 && i < 30)
      windows = R"(, "windows": [{"title": "W", "frame": [100, 100, 600, 400], "space": )" +
                std::to_string(1 + i % 3) + "}]";
    if (!apps.empty()) apps += ",";
    apps += R"({"bundle": ")" + bundle + R"(", "name": "App )" + std::to_string(i) +
            R"(", "path": "/Applications/App)" + std::to_string(i) + R"(.app", "icon": ")" +
            colour + "\"" + windows +
            ((i < 10 || (i >= 30 && i < 35)) ? R"(, "running": false)" : "") + "}";
  }
  return R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}, {"id": 2},
             {"id": 3}], "current": 1}],
            "dock": {"persistent-apps": [)" +
         pinned + R"(]}, "apps": [)" + apps + R"(], "pointer": [700, 500]})";
}

struct Desk {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac{sim::Scenario::parse(desk())};
  platform::ScopedPlatform installed{mac};
  strandle::MorvaneApp app;

  Desk() {
    app.delegate().applicationDidFinishLaunching();
    scheduler.advanceBy(base::Seconds(3));
  }
  strandle::BarController::Bar& bar() { return app.delegate().controller().bars().bars.at(0); }
  strandle::DockStore& store() { return app.delegate().controller().store(); }
};

void BM_BarFromModel(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  ui::renderWindow(*bar.panel, 2);  // warm the caches
  double seconds = 0;
  for (auto _ : state) {
    const auto start = bench::threadSeconds();
    desk.store().windowAppGroups.edit([](auto&) {});
    bar.hosting->update();
    ui::Bitmap picture = ui::renderWindow(*bar.panel, 2);
    benchmark::DoNotOptimize(picture);
    seconds += bench::threadSeconds() - start;
  }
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
void moveAndDraw(Desk& desk, strandle::BarController::Bar& bar, base::Point p) {
  desk.mac.movePointer(p);
  desk.scheduler.advanceBy(base::Seconds(0));
  ui::Bitmap picture = ui::renderWindow(*bar.panel, 2);
  benchmark::DoNotOptimize(picture);
}

void BM_OneTileHovered(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  const base::Point tile = tileCentre(bar, "App 20");
  const base::Point above{tile.x, bar.panel->frame().maxY() + 20};
  moveAndDraw(desk, bar, above);
  double seconds = 0;
  bool onTile = false;
  const auto passes = bar.hosting->passCount();
  for (auto _ : state) {
    onTile = !onTile;
    const double start = bench::threadSeconds();
    moveAndDraw(desk, bar, onTile ? tile : above);
    seconds += bench::threadSeconds() - start;
  }
  state.counters["barPasses"] = benchmark::Counter(
      static_cast<double>(bar.hosting->passCount() - passes), benchmark::Counter::kAvgIterations);
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_OneTileHovered)->Unit(benchmark::kMillisecond);

void BM_PointerMoveNearBar(benchmark::State& state) {
  Desk desk;
  auto& bar = desk.bar();
  const base::Point tile = tileCentre(bar, "App 20");
  const double y = bar.panel->frame().maxY() + 20;
  moveAndDraw(desk, bar, {tile.x, y});
  double seconds = 0;
  int step = 0;
  const auto passes = bar.hosting->passCount();
  for (auto _ : state) {
    const double start = bench::threadSeconds();
    moveAndDraw(desk, bar, {tile.x + (step++ % 2 ? 6 : 0), y});
    seconds += bench::threadSeconds() - start;
  }
  state.counters["barPasses"] = benchmark::Counter(
      static_cast<double>(bar.hosting->passCount() - passes), benchmark::Counter::kAvgIterations);
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_PointerMoveNearBar)->Unit(benchmark::kMillisecond);

}  // namespace
