// A busy hour on the built-in desk (bench/busy_hour.h), sixty virtual minutes.
// Reported as counters: live heap and resident memory after the desk started,
// after the first five busy minutes (the caches have filled) and at the end,
// and what the remaining minutes added to each. What the program keeps is
// bounded: the last two stay near zero however long the hour runs.

#include <benchmark/benchmark.h>

#include "busy_hour.h"

namespace {

constexpr int kMinutes = 60;
constexpr int kFillMinutes = 5;

double megabytes(std::size_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}
double megabytesAdded(std::size_t from, std::size_t to) {
  return (static_cast<double>(to) - static_cast<double>(from)) / (1024.0 * 1024.0);
}

void BM_BusyHour(benchmark::State& state) {
  for (auto _ : state) {
    strandle::busy::BusyDesk desk;
    const auto start = strandle::busy::memoryNow();
    for (int m = 0; m < kFillMinutes; ++m) desk.runMinute();
    const auto filled = strandle::busy::memoryNow();
    for (int m = kFillMinutes; m < kMinutes; ++m) desk.runMinute();
    const auto end = strandle::busy::memoryNow();
    if (!desk.errors().empty()) state.SkipWithError(desk.errors().front().c_str());
    state.counters["heapStartMB"] = megabytes(start.heap);
    state.counters["heapFilledMB"] = megabytes(filled.heap);
    state.counters["heapEndMB"] = megabytes(end.heap);
    state.counters["heapAddedAfterFillMB"] = megabytesAdded(filled.heap, end.heap);
    state.counters["rssStartMB"] = megabytes(start.resident);
    state.counters["rssFilledMB"] = megabytes(filled.resident);
    state.counters["rssEndMB"] = megabytes(end.resident);
    state.counters["rssAddedAfterFillMB"] = megabytesAdded(filled.resident, end.resident);
  }
}
BENCHMARK(BM_BusyHour)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
