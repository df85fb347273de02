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
//
// Opening the panel over a stored history of mixed entries (texts of a few
// hundred characters, every tenth a 640 × 480 picture), 200 of them and
// 100,000, once a panel of such cards was drawn (fonts and the picture
// decoder loaded): a longer history loads whole, and the grid being lazy,
// the opening costs what the cards in view cost. The same counters as
// above; the goal: the 100,000 cost what the 200 cost, and "cpuFrames" at
// most 1 ("firstCpuFrames" is mostly the thumbnails of the pictures in
// view, made on the first opening). "removeCpuFrames" is a card removed
// from the open panel, the history's edit and the panel's next frame (no
// goal: what a long history costs there, where the grid reads every
// card's identity again).
//
// The first copy after loading a long history of the same mix, 10,000
// entries and 100,000, which trims it to 200 and deletes the picture files
// of all the others: "trimMs" is that copy's poll and store beyond an idle
// poll, in this thread's CPU time, and "usPerEntry" the same for each
// entry that goes (the goal: the same at both lengths, no entry costing
// more for the others); "unlinkMs" the bare deletion of as many files and
// "ratio" the trim over it (the rest is mostly freeing the entries);
// "frames" the trim in 120 Hz frames.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>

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
#include "clipboard/picture.h"
#include "panel_costs.h"
#include "panelkit/floating_panel.h"
#include "platform/pasteboards.h"
#include "platform/platform.h"
#include "platform/uuid.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "thread_clock.h"

namespace {

namespace fs = std::filesystem;
using strandle::ClipboardEntry;

constexpr double kFrameSeconds = 1.0 / 120;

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
  auto history = strandle::ClipboardHistory::make();
  if (history->entries.get().size() != strandle::ClipboardHistory::kLimit)
    state.SkipWithError("the history did not load");
  const ClipboardEntry none{"00000000-0000-0000-0000-000000000000", {}, {}, {}, ""};
  const fs::path plain = fs::path(mac.home()) / "plain.json";
  double historySeconds = 0, plainSeconds = 0;

  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    history->remove(none);  // changes nothing, but schedules a save
    history->saveNow();
    history = strandle::ClipboardHistory::make();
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

// Opens the panel in each round, against one idle frame of the same Mac,
// and sets the counters of the opening benches.
void measureOpenings(benchmark::State& state, base::Scheduler& scheduler,
                     strandle::ClipboardController& controller) {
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

void BM_OpenPanelOver200LongTexts(benchmark::State& state) {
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
  measureOpenings(state, scheduler, controller);
}
BENCHMARK(BM_OpenPanelOver200LongTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

// `count` entries, newest first: texts of a few hundred characters and,
// every tenth, a picture of its own PNG file, which holds `bytes` for the
// pictures in [firstFile, endFile) and is not made for the others.
std::vector<ClipboardEntry> longHistory(int count, const std::string& folder, int firstFile,
                                        int endFile, const std::string& bytes) {
  std::vector<ClipboardEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    ClipboardEntry e;
    e.id = platform::newUUIDString();
    e.date = base::Date{800'000'000.0 - i};
    e.appID = i % 3 ? std::optional<std::string>("com.example.Editor") : std::nullopt;
    if (i % 10 == 5) {
      const std::string file = platform::newUUIDString() + ".png";
      if (i >= firstFile && i < endFile)
        std::ofstream(fs::path(folder) / file, std::ios::binary) << bytes;
      e.content = ClipboardEntry::Content::image(file, 640, 480);
      e.key = fmt::format("image:{}-{}", count, i);
    } else {
      std::string text = "Entry " + std::to_string(i) + ": ";
      while (text.size() < 300) text += "some copied words / with \"quotes\" and a path ";
      e.content = ClipboardEntry::Content::text(text);
      // Apart for each length: the text layouts are kept by key for the process.
      e.key = fmt::format("text:{}-{}", count, i);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

void BM_OpenPanelOverMixedEntries(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
  sim::SimulatedMac mac(sim::Scenario::parse("{}"));
  platform::ScopedPlatform installed(mac);
  const std::string folder = mac.home() + "/Library/Application Support/Morvane/Clipboard";
  fs::create_directories(folder);
  const auto png =
      strandle::encodePNG(ui::Bitmap::solid({640, 480}, ui::Color::rgb(0.2, 0.4, 0.8)));
  const std::string pngBytes(png->begin(), png->end());
  // Only the pictures near the top are drawn; the others need no file.
  const auto writeHistory = [&](int length) {
    std::ofstream(fs::path(folder) / "history.json", std::ios::binary)
        << strandle::encodeHistory(longHistory(length, folder, 0, 200, pngBytes));
  };
  {
    // What a program that has drawn for a while has loaded (fonts, the
    // picture decoder) is loaded: a panel over a few cards of their kinds,
    // under other keys, is opened and closed first.
    writeHistory(20);
    strandle::ClipboardController warm;
    warm.toggle({600, 0, 60, 60});
    scheduler.advanceBy(base::Seconds(kFrameSeconds));
    warm.panel()->hosting().layoutSubtreeIfNeeded();
    warm.close();
  }
  writeHistory(count);
  strandle::ClipboardController controller;
  if (controller.history().entries.get().size() != static_cast<std::size_t>(count))
    state.SkipWithError("the history did not load whole");
  measureOpenings(state, scheduler, controller);

  // A card removed from the open panel, against an idle frame.
  controller.toggle({600, 0, 60, 60});
  scheduler.advanceBy(base::Seconds(kFrameSeconds));
  controller.panel()->hosting().layoutSubtreeIfNeeded();
  double cpu = bench::threadSeconds();
  scheduler.advanceBy(base::Seconds(kFrameSeconds));
  const double idle = bench::threadSeconds() - cpu;
  const ClipboardEntry gone = controller.history().entries.get()[3];
  cpu = bench::threadSeconds();
  controller.history().remove(gone);
  scheduler.advanceBy(base::Seconds(kFrameSeconds));
  controller.panel()->hosting().layoutSubtreeIfNeeded();
  state.counters["removeCpuFrames"] = (bench::threadSeconds() - cpu - idle) / kFrameSeconds;
}
BENCHMARK(BM_OpenPanelOverMixedEntries)
    ->Arg(200)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_FirstCopyTrimsALongHistory(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
  sim::SimulatedMac mac(sim::Scenario::parse("{}"));
  platform::ScopedPlatform installed(mac);
  const std::string folder = mac.home() + "/Library/Application Support/Morvane/Clipboard";
  const fs::path plain = fs::path(mac.home()) / "plain";
  fs::create_directories(plain);
  double trim = 0, unlinked = 0;
  std::size_t deleted = 0;
  int copies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Files only for the pictures that go: the trim deletes each.
    const auto entries = longHistory(count, folder, 199, count, "png");
    std::ofstream(fs::path(folder) / "history.json", std::ios::binary)
        << strandle::encodeHistory(entries);
    std::size_t files = 0;
    for (const auto& f : fs::directory_iterator(folder)) files += f.path().extension() == ".png";
    strandle::ClipboardController controller;
    if (controller.history().entries.get().size() != static_cast<std::size_t>(count))
      state.SkipWithError("the history did not load whole");
    auto& board = platform::Platform::current().pasteboards().general();
    scheduler.advanceBy(strandle::ClipboardHistory::kPollInterval);
    state.ResumeTiming();

    double cpu = bench::threadSeconds();
    scheduler.advanceBy(strandle::ClipboardHistory::kPollInterval);
    const double idle = bench::threadSeconds() - cpu;
    const std::string text = "copy " + std::to_string(copies++);
    board.clearContents();
    board.writeItems(
        {{{platform::pbtype::kString, platform::PlistData(text.begin(), text.end())}}});
    cpu = bench::threadSeconds();
    scheduler.advanceBy(strandle::ClipboardHistory::kPollInterval);
    trim += bench::threadSeconds() - cpu - idle;

    state.PauseTiming();
    if (controller.history().entries.get().size() != strandle::ClipboardHistory::kLimit)
      state.SkipWithError("the history was not trimmed");
    std::size_t left = 0;
    for (const auto& f : fs::directory_iterator(folder)) left += f.path().extension() == ".png";
    deleted += files - left;
    // The bare deletion of as many files.
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < files - left; ++i) {
      paths.push_back((plain / (platform::newUUIDString() + ".png")).string());
      std::ofstream(paths.back()) << "png";
    }
    cpu = bench::threadSeconds();
    for (const auto& path : paths) ::unlink(path.c_str());
    unlinked += bench::threadSeconds() - cpu;
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["trimMs"] = trim * 1000 / n;
  state.counters["usPerEntry"] =
      trim * 1e6 / n / (count + 1 - static_cast<double>(strandle::ClipboardHistory::kLimit));
  state.counters["unlinkMs"] = unlinked * 1000 / n;
  state.counters["ratio"] = trim / std::max(unlinked, 1e-12);
  state.counters["frames"] = trim / n / kFrameSeconds;
  state.counters["deleted"] = static_cast<double>(deleted) / n;
}
BENCHMARK(BM_FirstCopyTrimsALongHistory)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
