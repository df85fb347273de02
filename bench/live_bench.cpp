// What the live window pays while the built-in desk is quiet, against the
// 8.33 ms frame of a 120 Hz screen ("frameFraction" is the share of one frame):
// - BM_LiveLookUnchanged: one look at every display after a turn of work that
//   changed nothing on screen (what each Space poll costs the window);
// - BM_LiveRedrawWholeDisplay: the main display drawn whole at the window's scale;
// - BM_LiveRedrawMovedWindow: a window moved and only the damage drawn again.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/app_delegate.h"
#include "app/morvane_app.h"
#include "base/scheduler.h"
#include "main/default_desk.h"
#include "main/host_platform.h"
#include "main/live_damage.h"
#include "main/snapshots.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "ui/layer.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 120;
constexpr double kWindowScale = 0.9;

// The built-in desk with the program running, as the live window sees it.
struct Desk {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac = std::make_unique<sim::SimulatedMac>(
      sim::Scenario::parse(std::string(strandle::defaultDeskText())));
  std::unique_ptr<strandle::HostPlatform> host = std::make_unique<strandle::HostPlatform>(*mac);
  std::optional<platform::ScopedPlatform> installed;
  std::unique_ptr<strandle::MorvaneApp> app;

  Desk() {
    installed.emplace(*host);
    app = std::make_unique<strandle::MorvaneApp>();
    app->delegate().applicationDidFinishLaunching();
    scheduler.advanceBy(base::Seconds(3));
  }
  ~Desk() {
    app.reset();
    installed.reset();
  }
};

void report(benchmark::State& state, double seconds) {
  state.counters["frameFraction"] =
      benchmark::Counter(seconds / kFrameSeconds / static_cast<double>(state.iterations()));
}

void BM_LiveLookUnchanged(benchmark::State& state) {
  Desk desk;
  strandle::LiveDamage damage;
  damage.collect(*desk.host, ui::currentMediaTime());
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(damage.collect(*desk.host, ui::currentMediaTime()));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  report(state, seconds);
}
BENCHMARK(BM_LiveLookUnchanged);

void redraw(benchmark::State& state, bool moveWindow) {
  Desk desk;
  const auto& display = desk.mac->displays().front();
  const int w = static_cast<int>(display.frame.width() * kWindowScale);
  const int h = static_cast<int>(display.frame.height() * kWindowScale);
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  const base::Rect bounds{0, 0, static_cast<double>(w), static_cast<double>(h)};
  const base::Rect whole{0, 0, display.frame.width(), display.frame.height()};
  strandle::LiveDamage damage;
  damage.collect(*desk.host, ui::currentMediaTime());
  const auto window = desk.mac->findWindow("com.apple.mail", "Inbox");
  double seconds = 0;
  int step = 0;
  for (auto _ : state) {
    // A frame later, so that the display may be drawn again.
    desk.scheduler.advanceBy(base::Seconds(kFrameSeconds));
    if (moveWindow && window)
      desk.mac->moveWindow(*window, base::Rect{150.0 + (++step % 2) * 40, 260, 820, 560},
                           std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    base::Rect area = whole;
    if (moveWindow)
      for (const auto& d : damage.collect(*desk.host, ui::currentMediaTime()))
        if (d.display == display.id) area = d.area;
    const auto scene = strandle::sceneOfDisplay(*desk.host, display.id, kWindowScale);
    cairo_t* cr = cairo_create(canvas);
    strandle::paintDamage(cr, *desk.host, display, *scene, {0, 0}, area, bounds);
    cairo_destroy(cr);
    cairo_surface_flush(canvas);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  cairo_surface_destroy(canvas);
  report(state, seconds);
}

void BM_LiveRedrawWholeDisplay(benchmark::State& state) {
  redraw(state, false);
}
BENCHMARK(BM_LiveRedrawWholeDisplay);

void BM_LiveRedrawMovedWindow(benchmark::State& state) {
  redraw(state, true);
}
BENCHMARK(BM_LiveRedrawMovedWindow);

}  // namespace
