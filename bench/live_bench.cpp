// What the live window pays to show the built-in desk, drawn as the window
// draws it: every display side by side in the window's picture at the size
// and scale the window opens at (both displays fitted into 1600 × 900
// pixels, a scale of about 0.47), damage found by the window's own look.
// Figures against the 8.33 ms frame of a 120 Hz screen:
// - BM_LiveFullRedraw: every display drawn whole again, as after the window
//   opens or the displays change, with nothing on the desk changed since;
// - BM_LiveSpaceSwitch: the main display goes between two of its Spaces and
//   is drawn whole again (what it shows changed all over);
// - BM_LiveMovedWindow: a window moved, and only the damage drawn again;
// - BM_LiveLookUnchanged: one look at every display after a turn of work that
//   changed nothing on screen (what each Space poll costs the window).
// "cpuFrames" is the thread's own CPU time (bench/thread_clock.h) as a share
// of a frame, "wallFrames" the wall clock's, which other work on a loaded
// machine stretches; "pixels" is the share of the picture drawn again.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/morvane_app.h"
#include "base/scheduler.h"
#include "main/default_desk.h"
#include "main/host_platform.h"
#include "main/live_canvas.h"
#include "main/live_damage.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "thread_clock.h"
#include "ui/layer.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 120;

// The built-in desk with the program running, as the live window sees it.
struct Desk {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac = std::make_unique<sim::SimulatedMac>(
      sim::Scenario::parse(std::string(strandle::defaultDeskText())));
  std::unique_ptr<strandle::HostPlatform> host = std::make_unique<strandle::HostPlatform>(*mac);
  std::optional<platform::ScopedPlatform> installed;
  std::unique_ptr<strandle::MorvaneApp> app;
  strandle::LiveCanvas canvas;
  strandle::LiveDamage damage;

  explicit Desk(bool drawn = true) {
    installed.emplace(*host);
    app = std::make_unique<strandle::MorvaneApp>();
    app->delegate().applicationDidFinishLaunching();
    scheduler.advanceBy(base::Seconds(3));
    canvas.attach(*host);
    if (drawn) redraw();  // the window's first drawing fills what it keeps
  }
  ~Desk() {
    app.reset();
    installed.reset();
  }

  // A frame later, so that every display may be drawn again.
  void nextFrame() { scheduler.advanceBy(base::Seconds(kFrameSeconds)); }
  // What the live loop does on a look: the damage found, then drawn; returns
  // the pixels drawn.
  double redraw() {
    double pixels = 0;
    for (const auto& r : canvas.draw(*host, damage.collect(*host, ui::currentMediaTime())))
      pixels += r.width() * r.height();
    return pixels;
  }
};

// Times the live window's look and drawing after `change` (not timed) on
// the thread's clock and the wall's.
template <typename Change>
void measure(benchmark::State& state, Desk& desk, Change change) {
  double cpu = 0, wall = 0, pixels = 0;
  for (auto _ : state) {
    change();
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = bench::threadSeconds();
    pixels += desk.redraw();
    cpu += bench::threadSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  }
  const auto perFrame = [&](double seconds) {
    return benchmark::Counter(seconds / kFrameSeconds / static_cast<double>(state.iterations()));
  };
  state.counters["cpuFrames"] = perFrame(cpu);
  state.counters["wallFrames"] = perFrame(wall);
  state.counters["pixels"] =
      benchmark::Counter(pixels / (desk.canvas.width() * desk.canvas.height()) /
                         static_cast<double>(state.iterations()));
}

void BM_LiveFullRedraw(benchmark::State& state) {
  Desk desk;
  measure(state, desk, [&] {
    desk.nextFrame();
    desk.damage.forget();
  });
}
BENCHMARK(BM_LiveFullRedraw)->Unit(benchmark::kMillisecond);

// The window's first drawing, with nothing drawn before on the desk: every
// window's picture, shadow and blur made anew.
void BM_LiveFirstRedraw(benchmark::State& state) {
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    Desk desk(false);
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = bench::threadSeconds();
    desk.redraw();
    cpu += bench::threadSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  }
  state.counters["cpuFrames"] =
      benchmark::Counter(cpu / kFrameSeconds / static_cast<double>(state.iterations()));
  state.counters["wallFrames"] =
      benchmark::Counter(wall / kFrameSeconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LiveFirstRedraw)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LiveSpaceSwitch(benchmark::State& state) {
  Desk desk;
  std::uint64_t space = 1;
  measure(state, desk, [&] {
    space = space == 1 ? 2 : 1;
    desk.mac->switchToSpace(space);
    desk.nextFrame();
  });
}
BENCHMARK(BM_LiveSpaceSwitch)->Unit(benchmark::kMillisecond);

void BM_LiveMovedWindow(benchmark::State& state) {
  Desk desk;
  const auto window = desk.mac->findWindow("com.apple.mail", "Inbox");
  int step = 0;
  measure(state, desk, [&] {
    if (window)
      desk.mac->moveWindow(*window, base::Rect{150.0 + (++step % 2) * 40, 260, 820, 560},
                           std::nullopt);
    desk.nextFrame();
  });
}
BENCHMARK(BM_LiveMovedWindow)->Unit(benchmark::kMillisecond);

void BM_LiveLookUnchanged(benchmark::State& state) {
  Desk desk;
  measure(state, desk, [] {});
}
BENCHMARK(BM_LiveLookUnchanged);

}  // namespace
