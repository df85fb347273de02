// Listing a folder of 10,000 files as a stack sorted by name (the listing
// with its resource values, one collation key per name, the sort) against a
// bare read of the same folder (readdir and one statx per entry), side by
// side in one run. The goal is a listing within 1.5 times the bare read.
//
// Opening the same folder as a stack in the stack panel on the 40-tile desk:
// "viewFrames" is what the opening costs beyond the listing, in 120 Hz
// frames, beside the same virtual time of the desk without the panel (the
// goal: at most 1); "extraMB" the heap the open panel holds (under 60).
//
// The folder is made once in the simulated Mac's home folder under $TMPDIR
// (TMPDIR=/dev/shm keeps the disk out of it) and removed with it at exit.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "base/scheduler.h"
#include "files/stack_contents.h"
#include "forty_tile_desk.h"
#include "panel_costs.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "stacks/stack_controller.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10'000;

// Names with numbers, accents and mixed case, made in a shuffled order.
void makeFiles(const std::string& path) {
  fs::create_directories(path);
  const char* stems[] = {"Report",        "\u00C4pfel", "zeta",    "Invoice",
                         "\u00E9t\u00E9", "photo",      "Ölkanne", "notes"};
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i)
    names.push_back(std::string(stems[i % 8]) + " " + std::to_string(i / 8) + ".txt");
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  for (const auto& name : names) std::ofstream(path + "/" + name) << name;
}

struct Folder {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac{sim::Scenario::parse("{}")};
  platform::ScopedPlatform installed{mac};
  std::string path = mac.home() + "/Downloads/Many";

  Folder() { makeFiles(path); }
};

Folder& folder() {
  static Folder f;
  return f;
}

void BM_BareStatxRead(benchmark::State& state) {
  const std::string path = folder().path;
  for (auto _ : state) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    const int fd = ::dirfd(dir.get());
    std::int64_t total = 0;
    int count = 0;
    while (const dirent* e = ::readdir(dir.get())) {
      if (e->d_name[0] == '.') continue;
      struct statx st {};
      ::statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st);
      total += static_cast<std::int64_t>(st.stx_size);
      ++count;
    }
    benchmark::DoNotOptimize(total);
    state.counters["files"] = count;
  }
}
BENCHMARK(BM_BareStatxRead)->Unit(benchmark::kMillisecond);

void BM_StackListingByName(benchmark::State& state) {
  const strandle::StackItem stack{strandle::FileURL::fromPath(folder().path, true),
                                  strandle::StackArrangement::name, strandle::StackLayout::grid};
  for (auto _ : state) {
    auto files = strandle::stackFiles(stack);
    benchmark::DoNotOptimize(files.data());
    state.counters["files"] = static_cast<double>(files.size());
  }
}
BENCHMARK(BM_StackListingByName)->Unit(benchmark::kMillisecond);

void BM_OpenTenThousandFileStackPanel(benchmark::State& state) {
  bench::FortyTileDesk desk;
  const std::string path = desk.mac.home() + "/Downloads/Many";
  makeFiles(path);
  const strandle::StackItem stack{strandle::FileURL::fromPath(path, true),
                                  strandle::StackArrangement::name, strandle::StackLayout::grid};
  strandle::StackController& stacks = desk.app.delegate().controller().stacks();
  // Long enough for the panel to list, lay out and show.
  const base::Seconds settle(0.5);
  double idle = 0, listing = 0, open = 0, megabytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    desk.scheduler.advanceBy(settle);
    idle += bench::secondsSince(start);

    start = std::chrono::steady_clock::now();
    auto files = strandle::stackFiles(stack);
    benchmark::DoNotOptimize(files.data());
    listing += bench::secondsSince(start);
    files = {};

    const double heap = bench::heapMegabytes();
    start = std::chrono::steady_clock::now();
    stacks.toggle(stack, {600, 0, 60, 60});
    desk.scheduler.advanceBy(settle);
    open += bench::secondsSince(start);
    megabytes += bench::heapMegabytes() - heap;
    if (!stacks.panel() || !stacks.panel()->isVisible()) state.SkipWithError("no panel");
    stacks.close();
    desk.scheduler.advanceBy(base::Seconds(1));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["listingMs"] = listing * 1000 / n;
  state.counters["viewFrames"] = (open - idle - listing) / n / bench::kFrameSeconds;
  state.counters["extraMB"] = megabytes / n;
}
BENCHMARK(BM_OpenTenThousandFileStackPanel)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
