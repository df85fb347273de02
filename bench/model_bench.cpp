// The app and window model on a crowded desk: 50 apps with 400 windows
// over 4 displays of 4 Spaces each. Measured: one 0.5 s tick's whole
// pipeline (window read on the full path, regroup, sections), the same tick
// on a quiet desk (the cheap comparison with the last full read), and the
// model's start-up. Each reports its share of one 120 Hz frame (8.33 ms),
// the budget a tick must stay well inside: "frames" for the whole and
// "modelFrames" for the model's own share. That share is the
// whole less the time the simulated Mac spent answering, measured call by
// call by a pass-through platform (timed_platform.h) in front of it: what
// the model does with the answers (reading the window dictionaries and the
// Space description, grouping, sorting, publishing the sections) stays in.
// The pass-through's own clock readings are taken off both figures;
// "answers" counts the measured calls per tick.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/scheduler.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "system/thumbnail_service.h"
#include "thread_clock.h"
#include "timed_platform.h"

namespace {

using strandle::DockStore;

constexpr double kFrame = 1.0 / 120.0;

std::string crowdedDesk() {
  nlohmann::json displays = nlohmann::json::array();
  for (int d = 0; d < 4; ++d) {
    nlohmann::json spaces = nlohmann::json::array();
    for (int s = 0; s < 4; ++s) spaces.push_back({{"id", d * 4 + s + 1}});
    displays.push_back({{"id", d + 1},
                        {"frame", {d * 1920, 0, 1920, 1080}},
                        {"spaces", spaces},
                        {"current", d * 4 + 1}});
  }
  nlohmann::json apps = nlohmann::json::array();
  nlohmann::json pinned = nlohmann::json::array({"com.apple.finder"});
  for (int a = 0; a < 50; ++a) {
    const std::string bundle = "com.example.App" + std::to_string(a);
    nlohmann::json windows = nlohmann::json::array();
    for (int w = 0; w < 8; ++w) {
      const int space = (a * 8 + w) % 16;
      const int display = space / 4;
      windows.push_back({{"title", "Window " + std::to_string(w)},
                         {"frame", {display * 1920 + 40 + w * 20, 60 + w * 10, 900, 640}},
                         {"space", space + 1}});
    }
    apps.push_back({{"bundle", bundle},
                    {"name", "App " + std::to_string(a)},
                    {"path", "/Applications/App" + std::to_string(a) + ".app"},
                    {"windows", windows}});
    if (a % 5 == 0) pinned.push_back(bundle);
  }
  return nlohmann::json{
      {"displays", displays}, {"apps", apps}, {"dock", {{"persistent-apps", pinned}}}}
      .dump();
}

// The crowded desk with the program's model on it, on a virtual clock.
struct Desk {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac{sim::Scenario::parse(crowdedDesk())};
  bench::TimedPlatform timed{mac};
  platform::ScopedPlatform installed{timed};
  std::shared_ptr<strandle::ThumbnailService> thumbnails =
      std::make_shared<strandle::ThumbnailService>();
  std::shared_ptr<strandle::WindowAnimator> animator =
      std::make_shared<strandle::WindowAnimator>(thumbnails);
  std::shared_ptr<DockStore> store;
};

void reportFrameShare(benchmark::State& state, double seconds) {
  state.counters["frames"] =
      benchmark::Counter(seconds / kFrame, benchmark::Counter::kAvgIterations);
}

// One tick (or start-up) measured through the pass-through. The whole and the model's
// share are given without the pass-through's own clock readings: two per
// measured call in the whole, one of them outside the answer.
struct TickTimes {
  double seconds = 0;
  double answers = 0;
  std::int64_t calls = 0;

  template <class F>
  void measure(Desk& desk, F&& tick) {
    desk.timed.meter.reset();
    const auto begin = bench::threadSeconds();
    std::forward<F>(tick)();
    seconds += bench::threadSeconds() - begin;
    answers += desk.timed.meter.seconds();
    calls += desk.timed.meter.calls();
  }

  void report(benchmark::State& state, const Desk& desk) const {
    const double reading = desk.timed.meter.readingSeconds;
    const double calls = static_cast<double>(this->calls);
    reportFrameShare(state, seconds - 2 * calls * reading);
    state.counters["modelFrames"] = benchmark::Counter(
        (seconds - answers - calls * reading) / kFrame, benchmark::Counter::kAvgIterations);
    state.counters["answers"] = benchmark::Counter(calls, benchmark::Counter::kAvgIterations);
  }
};

// A window moves each tick, so every read takes the full path and regroups.
void BM_TickFullPipeline(benchmark::State& state) {
  Desk desk;
  desk.store = DockStore::make(desk.animator);
  const std::uint32_t moving = *desk.mac.findWindow("com.example.App0", "Window 0");
  TickTimes times;
  int step = 0;
  for (auto _ : state) {
    desk.mac.moveWindow(moving, base::Rect{40.0 + (step++ % 2) * 10, 60, 900, 640}, std::nullopt);
    times.measure(desk, [&] {
      desk.store->requestWindowRead(true);
      desk.scheduler.advanceBy(base::Seconds(0));
    });
  }
  times.report(state, desk);
}
BENCHMARK(BM_TickFullPipeline)->Unit(benchmark::kMicrosecond);

// Nothing moved since a full read: two listings and one comparison.
void BM_TickQuietDesk(benchmark::State& state) {
  Desk desk;
  desk.store = DockStore::make(desk.animator);
  desk.store->requestWindowRead(false);
  desk.scheduler.advanceBy(base::Seconds(0));
  TickTimes times;
  for (auto _ : state) {
    times.measure(desk, [&] {
      desk.store->requestWindowRead(false);
      desk.scheduler.advanceBy(base::Seconds(0));
    });
  }
  times.report(state, desk);
}
BENCHMARK(BM_TickQuietDesk)->Unit(benchmark::kMicrosecond);

void BM_StartUp(benchmark::State& state) {
  Desk desk;
  TickTimes times;
  for (auto _ : state) {
    times.measure(desk, [&] { desk.store = DockStore::make(desk.animator); });
    state.PauseTiming();
    desk.store.reset();
    state.ResumeTiming();
  }
  times.report(state, desk);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace
