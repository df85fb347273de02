// The clipboard history's stored form: saving a history of 200 entries (text
// of a few hundred characters and pictures, alternately) and loading it in a
// new history, against writing and reading the same bytes as a plain file.
// Both run side by side in one benchmark; the counter "ratio" is the time of
// the history over the time of the plain file (the goal: within 3×).
//
// Opening the clipboard panel over 200 texts of 200,000 characters:
// "frames" is the opening's real time in 120 Hz frames beside one frame of
// the same Mac without the panel (the goal: at most 2), "extraMB" the heap
// the open panel holds (under 50). "cpuFrames" is the same in this thread's
// CPU time, which a loaded machine does not stretch; "firstFrames" the first
// opening alone (real time), which lays out every card shown for the first
// time, where the later ones find their layouts kept; "firstCpuFrames" the
// same in this thread's CPU time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/scheduler.h"
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_history.h"
#include "clipboard/history_file.h"
#include "panel_costs.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "platform/uuid.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "thread_clock.h"

namespace {

namespace fs = std::filesystem;
using strandle::ClipboardEntry;

std::vector<ClipboardEntry> mixedHistory(const std::string& folder) {
  std::vector<ClipboardEntry> entries;
  for (int i = 0; i < static_cast<int>(strandle::ClipboardHistory::kLimit); ++i) {
    ClipboardEntry e;
    e.id = platform::newUUIDString();
    e.date = base::Date{800'000'000.0 + i};
    e.appID = i % 3 ? std::optional<std::string>("com.example.Editor") : std::nullopt;
    if (i % 2) {
      const std::string file = platform::newUUIDString() + ".png";
      std::ofstream(fs::path(folder) / file) << "png";  // named, never decoded here
      e.content = ClipboardEntry::Content::image(file, 640, 480);
      e.key = "image:" + std::string(64, 'a' + i % 6);
    } else {
      std::string text = "Entry " + std::to_string(i) + ": ";
      while (text.size() < 300) text += "some copied words / with \"quotes\" and a path ";
      e.content = ClipboardEntry::Content::text(text);
      e.key = "text:" + std::string(64, 'a' + i % 6);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SaveAndLoad200Entries(benchmark::State& state) {
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
  sim::SimulatedMac mac(sim::Scenario::parse("{}"));
  platform::ScopedPlatform installed(mac);
  const std::string folder = mac.home() + "/Library/Application Support/Morvane/Clipboard";
  fs::create_directories(folder);
  const std::string bytes = strandle::encodeHistory(mixedHistory(folder));
  std::ofstream(fs::path(folder) / "history.json", std::ios::binary) << bytes;
  auto history = std::make_unique<strandle::ClipboardHistory>();
  if (history->entries.get().size() != strandle::ClipboardHistory::kLimit)
    state.SkipWithError("the history did not load");
  const ClipboardEntry none{"00000000-0000-0000-0000-000000000000", {}, {}, {}, ""};
  const fs::path plain = fs::path(mac.home()) / "plain.json";
  double historySeconds = 0, plainSeconds = 0;

  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    history->remove(none);  // changes nothing, but schedules a save
    history->saveNow();
    history = std::make_unique<strandle::ClipboardHistory>();
    benchmark::DoNotOptimize(history->entries.get().data());
    historySeconds += since(start);

    start = std::chrono::steady_clock::now();
    {
      const fs::path temporary = plain.string() + ".tmp";
      std::ofstream(temporary, std::ios::binary) << bytes;
      fs::rename(temporary, plain);
      std::ifstream in(plain, std::ios::binary);
      std::ostringstream read;
      read << in.rdbuf();
      benchmark::DoNotOptimize(read.str().data());
    }
    plainSeconds += since(start);
  }
  if (history->entries.get().size() != strandle::ClipboardHistory::kLimit)
    state.SkipWithError("the history was not kept");
  state.counters["historyMs"] = historySeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["plainMs"] = plainSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = historySeconds / std::max(plainSeconds, 1e-12);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SaveAndLoad200Entries)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_OpenPanelOver200LongTexts(benchmark::State& state) {
  constexpr double kFrameSeconds = 1.0 / 120;
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
  sim::SimulatedMac mac(sim::Scenario::parse("{}"));
  platform::ScopedPlatform installed(mac);
  const std::string folder = mac.home() + "/Library/Application Support/Morvane/Clipboard";
  fs::create_directories(folder);
  std::vector<ClipboardEntry> entries;
  for (int i = 0; i < 200; ++i) {
    ClipboardEntry e;
    e.id = platform::newUUIDString();
    e.date = base::Date{800'000'000.0 + i};
    std::string text = "Entry " + std::to_string(i) + ": ";
    while (text.size() < 200'000) text += "a long copied text, line after line of it\n";
    e.content = ClipboardEntry::Content::text(text);
    e.key = "text:" + std::to_string(i);
    entries.push_back(std::move(e));
  }
  std::ofstream(fs::path(folder) / "history.json", std::ios::binary)
      << strandle::encodeHistory(entries);
  entries = {};
  strandle::ClipboardController controller;
  if (controller.history().entries.get().size() != 200) state.SkipWithError("no history");
  double idle = 0, open = 0, idleCPU = 0, openCPU = 0, megabytes = 0;
  double firstIdle = -1, firstOpen = 0, firstIdleCPU = 0, firstOpenCPU = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpu = bench::threadSeconds();
    scheduler.advanceBy(base::Seconds(kFrameSeconds));
    const double idleSeconds = bench::secondsSince(start);
    idle += idleSeconds;
    const double idleCPUSeconds = bench::threadSeconds() - cpu;
    idleCPU += idleCPUSeconds;

    const double heap = bench::heapMegabytes();
    start = std::chrono::steady_clock::now();
    cpu = bench::threadSeconds();
    controller.toggle({600, 0, 60, 60});
    scheduler.advanceBy(base::Seconds(kFrameSeconds));
    controller.panel()->hosting().layoutSubtreeIfNeeded();
    const double openSeconds = bench::secondsSince(start);
    open += openSeconds;
    const double openCPUSeconds = bench::threadSeconds() - cpu;
    openCPU += openCPUSeconds;
    if (firstIdle < 0) {
      firstIdle = idleSeconds;
      firstOpen = openSeconds;
      firstIdleCPU = idleCPUSeconds;
      firstOpenCPU = openCPUSeconds;
    }
    megabytes += bench::heapMegabytes() - heap;
    controller.close();
    scheduler.advanceBy(base::Seconds(1));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["frames"] = (open - idle) / n / kFrameSeconds;
  state.counters["cpuFrames"] = (openCPU - idleCPU) / n / kFrameSeconds;
  state.counters["firstFrames"] = (firstOpen - firstIdle) / kFrameSeconds;
  state.counters["firstCpuFrames"] = (firstOpenCPU - firstIdleCPU) / kFrameSeconds;
  state.counters["extraMB"] = megabytes / n;
}
BENCHMARK(BM_OpenPanelOver200LongTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
