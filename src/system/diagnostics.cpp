/*
 * Gathers running figures on the program's own cost and folds them into one log line a minute.
 * `start` takes the first clock and CPU readings, then hooks up the run-loop observer and two
 * timers. Between summaries `runLoopActivity`, `sampleGPU` and `recordAXCall` add to the totals,
 * and `logMinute` reports and empties them. The state sits in two process-wide records: one
 * without a lock for the main thread, and the call table, whose lock lets other threads record
 * their reads.
 */
#include "system/diagnostics.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/lock.h"
#include "base/main_thread.h"
#include "base/program_log.h"
#include "base/run_loop.h"
#include "base/scheduler.h"
#include "base/time.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/system_info.h"
#include "platform/workspace.h"
#include "stores/app_version.h"

namespace strandle {

namespace {

// The sampling state, main thread only.
struct DiagnosticsState {
  // Clock and CPU total at the previous summary; the next summary reports the differences from
  // this pair, so both must be updated together.
  double lastSampleTime = 0;
  double lastCPUSeconds = 0;
  std::optional<base::RunLoop::ObserverToken> runLoopObserver;
  // Media time of the run loop's last wake-up; 0 means that no busy stretch is being measured.
  double wakeTime = 0;
  double busySeconds = 0;
  double longestBusy = 0;
  std::int64_t pointerMoves = 0;
  // Percentages since the last summary, one for each sample that could be read.
  std::vector<int> gpuSamples;
  base::Timer gpuTimer;
  base::Timer minuteTimer;
};

// The call statistics, shared by every thread that reads Accessibility.
struct AXCallTable {
  base::UnfairLock lock;
  std::map<std::int32_t, Diagnostics::Calls> calls;
};

DiagnosticsState& state() {
  return base::Scheduler::current().processShared<DiagnosticsState>();
}

AXCallTable& axCalls() {
  return base::Scheduler::current().processShared<AXCallTable>();
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const auto& part : parts) {
    // The separator depends on the output so far, not on the index, so empty leading parts leave
    // no stray separator.
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

double seconds(const platform::TimeValue& t) {
  // For example, 2 s and 500,000 µs give 2.5.
  return static_cast<double>(t.seconds) + static_cast<double>(t.microseconds) / 1'000'000.0;
}

}  // namespace

void Diagnostics::start() {
  expectMainThread("Diagnostics.start");
  log(fmt::format("Strandle {} started", appVersionString()));
  auto& s = state();
  s.lastSampleTime = base::mediaTime();
  s.lastCPUSeconds = cpuSeconds();
  // Dropping the old token first keeps two observers from existing at once: in a plain assignment
  // the new one would be registered before the old token went.
  s.runLoopObserver.reset();
  s.runLoopObserver = base::RunLoop::main().addObserver(&Diagnostics::runLoopActivity);
  s.gpuTimer = base::RunLoop::main().scheduledTimer(base::Seconds(5.0), true, &sampleGPU);
  s.minuteTimer = base::RunLoop::main().scheduledTimer(base::Seconds(60.0), true, &logMinute);
}

void Diagnostics::log(const std::string& message) {
  logDiagnostics(message);
}

std::int64_t& Diagnostics::pointerMoves() {
  return state().pointerMoves;
}

void Diagnostics::recordAXCall(const platform::AXElement& element, double start) {
  // The clock first, so that the pid lookup does not count.
  const double now = base::mediaTime();
  const auto pid = platform::Platform::current().accessibility().pid(element);
  if (!pid.ok()) return;
  const double elapsed = now - start;
  auto& table = axCalls();
  // The clock and the pid lookup are done by now, so other threads wait only for this short
  // update. The first read of a process creates its zeroed entry.
  table.lock.withLock([&] {
    Calls& calls = table.calls[pid.value];
    calls.count += 1;
    calls.seconds += elapsed;
    calls.slowest = std::max(calls.slowest, elapsed);
  });
}

std::map<std::int32_t, Diagnostics::Calls> Diagnostics::takeAXCalls() {
  auto& table = axCalls();
  // Swapping in an empty map under the lock means that a read recorded at the same moment lands in
  // this batch or in the next one, not in both and not in neither.
  return table.lock.withLock([&] { return std::exchange(table.calls, {}); });
}

double Diagnostics::cpuSeconds() {
  const auto usage = platform::Platform::current().processes().selfUsage();
  return seconds(usage.userTime) + seconds(usage.systemTime);
}

std::uint64_t Diagnostics::memoryFootprintMB() {
  auto& processes = platform::Platform::current().processes();
  const auto info = processes.pidUsage(processes.currentPid());
  // The shift divides by 1,048,576 and rounds down, so one byte short of 150 MB is reported as
  // 149.
  return info ? info->physFootprint >> 20 : 0;
}

std::optional<int> Diagnostics::gpuUtilization() {
  const auto services = platform::Platform::current().systemInfo().registryProperties(
      "IOAccelerator", "PerformanceStatistics");
  if (!services) return std::nullopt;
  std::optional<int> result;
  for (const auto& statistics : *services) {
    if (!statistics || !statistics->dict()) continue;
    const platform::PlistValue* utilization = statistics->find("Device Utilization %");
    if (!utilization || !utilization->isInteger()) continue;
    const int value = static_cast<int>(*utilization->integer());
    // The result starts out empty so that "no reading" stays distinct from 0 %. Readings of 30 and
    // 55 give 55; a negative one would count as 0.
    result = std::max(value, result.value_or(0));
  }
  return result;
}

void Diagnostics::sampleGPU() {
  if (auto value = gpuUtilization()) state().gpuSamples.push_back(*value);
}

void Diagnostics::runLoopActivity(bool awake) {
  const double now = base::mediaTime();
  auto& s = state();
  if (awake) {
    s.wakeTime = now;
    return;
  }
  // Waking at 10.0 and going to sleep at 10.3 adds 0.3 s. A sleep with no wake-up seen before it,
  // as can happen right after `start`, is ignored because there is nothing to measure from.
  if (s.wakeTime > 0) {
    const double busy = now - s.wakeTime;
    s.busySeconds += busy;
    s.longestBusy = std::max(s.longestBusy, busy);
  }
  s.wakeTime = 0;
}

std::string Diagnostics::appName(std::int32_t pid) {
  // The number stands in both when the process is no longer running as an app and when the app has
  // no name.
  if (auto app = platform::Platform::current().workspace().runningApplication(pid)) {
    if (auto name = app->localizedName()) return *name;
  }
  return fmt::format("pid {}", pid);
}

std::string Diagnostics::milliseconds(double seconds) {
  return fmt::format("{} ms", std::llround(seconds * 1000.0));
}

void Diagnostics::logMinute() {
  auto& s = state();
  const double now = base::mediaTime();
  const double cpu = cpuSeconds();
  const double elapsed = now - s.lastSampleTime;
  const double used = cpu - s.lastCPUSeconds;
  // The new baselines are the same readings used for the differences above, so successive
  // summaries adjoin without gap or overlap.
  s.lastSampleTime = now;
  s.lastCPUSeconds = cpu;

  const auto taken = takeAXCalls();
  std::vector<std::pair<std::int32_t, Calls>> entries(taken.begin(), taken.end());
  // The costliest processes come first. The map hands over its entries by ascending pid, and the
  // stable sort keeps that order between equal totals.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.second.seconds > b.second.seconds;
  });
  if (entries.size() > 6) entries.resize(6);
  std::vector<std::string> calls;
  for (const auto& [pid, c] : entries)
    calls.push_back(fmt::format("{} {}× {} (slowest {})", appName(pid), c.count,
                                milliseconds(c.seconds), milliseconds(c.slowest)));

  std::string gpu = "unknown";
  if (!s.gpuSamples.empty()) {
    std::int64_t sum = 0;
    for (int v : s.gpuSamples) sum += v;
    const auto count = static_cast<std::int64_t>(s.gpuSamples.size());
    // The average is an integer division and rounds down: samples of 10 and 15 give "12% (top
    // 15%)".
    gpu = fmt::format("{}% (top {}%)", sum / count,
                      *std::max_element(s.gpuSamples.begin(), s.gpuSamples.end()));
  }

  std::string front = "none";
  if (auto app = platform::Platform::current().workspace().frontmostApplication()) {
    if (auto name = app->localizedName()) front = *name;
  }

  // Three CPU seconds within 60 s make 5.0 %; work on several cores at once can push the figure
  // above 100. The floor of one second keeps a summary that follows closely on the last from
  // dividing by almost zero.
  log(fmt::format(
      "minute: CPU {:.1f}%, memory {} MB, main thread busy {} (longest {}), {} pointer moves, "
      "GPU {}, front app {}; Accessibility calls: {}",
      used / std::max(1.0, elapsed) * 100, memoryFootprintMB(), milliseconds(s.busySeconds),
      milliseconds(s.longestBusy), s.pointerMoves, gpu, front,
      calls.empty() ? std::string("none") : joined(calls, ", ")));

  // `wakeTime` is left alone. The busy stretch that this summary runs in has not been added yet;
  // it is counted whole, in the next minute, once the run loop goes to sleep.
  s.busySeconds = 0;
  s.longestBusy = 0;
  s.pointerMoves = 0;
  s.gpuSamples.clear();
}

}  // namespace strandle
