// What the scheduler costs per timer fire, per task hop and per task
// restarted, in virtual time, in nanoseconds per operation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "base/dispatch.h"
#include "base/run_loop.h"
#include "base/task.h"

namespace {

void BM_RepeatingTimerFire(benchmark::State& state) {
  base::Scheduler scheduler;
  std::int64_t fires = 0;
  base::Timer timer =
      base::RunLoop::main().scheduledTimer(base::Seconds(0.001), true, [&] { ++fires; });
  for (auto _ : state) scheduler.advanceBy(base::Seconds(0.001));
  state.SetItemsProcessed(fires);
  state.counters["ns/fire"] = benchmark::Counter(
      static_cast<double>(fires), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RepeatingTimerFire);

void BM_DispatchSourceTimerFire(benchmark::State& state) {
  base::Scheduler scheduler;
  base::DispatchQueue queue("bench.poll");
  base::DispatchSourceTimer timer(queue);
  std::int64_t fires = 0;
  timer.schedule(base::Seconds(0.008), base::Seconds(0.008), base::Seconds(0.001));
  timer.setEventHandler([&] { ++fires; });
  timer.resume();
  for (auto _ : state) scheduler.advanceBy(base::Seconds(0.008));
  state.SetItemsProcessed(fires);
}
BENCHMARK(BM_DispatchSourceTimerFire);

base::Task<void> hopper(std::int64_t& hops) {
  auto& s = base::Scheduler::current();
  for (;;) {
    co_await base::resumeOn(s.mainThread());
    ++hops;
  }
}

void BM_TaskHop(benchmark::State& state) {
  base::Scheduler scheduler;
  std::int64_t hops = 0;
  auto handle = base::runOnMain(hopper(hops));
  for (auto _ : state) scheduler.runDue();
  state.SetItemsProcessed(hops);
}
BENCHMARK(BM_TaskHop);

base::Task<void> sleeper(std::int64_t& wakes) {
  for (;;) {
    co_await base::sleep(base::Seconds(0.01));
    ++wakes;
  }
}

void BM_TaskSleepWake(benchmark::State& state) {
  base::Scheduler scheduler;
  std::int64_t wakes = 0;
  auto handle = base::runOnMain(sleeper(wakes));
  for (auto _ : state) scheduler.advanceBy(base::Seconds(0.01));
  state.SetItemsProcessed(wakes);
}
BENCHMARK(BM_TaskSleepWake);

base::Task<void> rest(std::int64_t& settled) {
  co_await base::sleep(base::Seconds(0.08));
  if (!base::isCancelled()) ++settled;
}

// A rest restarted by every move, as the bar pointer's settle is near a bar:
// the pending task is cancelled (its sleep ends early), a new one starts and
// sleeps, and the turn runs the cancelled one to its end. "work" counts the
// scheduler's work items per restart.
void BM_TaskRestartedPerMove(benchmark::State& state) {
  base::Scheduler scheduler;
  std::int64_t settled = 0;
  std::optional<base::TaskHandle<void>> pending;
  const std::uint64_t work = scheduler.workRun();
  for (auto _ : state) {
    if (pending) pending->cancel();
    pending = base::runOnMain(rest(settled));
    scheduler.runDue();
  }
  if (settled != 0) state.SkipWithError("a cancelled rest settled");
  state.SetItemsProcessed(state.iterations());
  state.counters["work"] = benchmark::Counter(static_cast<double>(scheduler.workRun() - work),
                                              benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TaskRestartedPerMove);

}  // namespace
