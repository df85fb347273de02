// Listing a folder of 10,000 files as a stack sorted by name (the listing
// with its resource values, one collation key per name, the sort) against a
// bare read of the same folder (readdir and one statx per entry), side by
// side in one run. The goal is a listing within 1.25 times the bare read:
// "ratio" is the median over many rounds of the listing's thread CPU over
// that of the bare read just before it, so that a load that comes and goes
// on a shared machine weighs on both alike.
//
// Opening the same folder as a stack in the stack panel on the 40-tile desk:
// "viewFrames" is what the opening costs in thread CPU beyond the listing,
// in 120 Hz frames, beside the same virtual time of the desk without the
// panel, the median of many openings (the goal: at most 1); "extraMB" the
// heap the open panel holds (under 60).
//
// The folder is made once in the simulated Mac's home folder under $TMPDIR
// (TMPDIR=/dev/shm keeps the disk out of it) and removed with it at exit.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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
#include "thread_clock.h"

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

// The folder's visible entries, each with one statx: what any listing must do.
int bareStatxRead(const std::string& path) {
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
  return count;
}

strandle::StackItem byName(const std::string& path) {
  return {strandle::FileURL::fromPath(path, true), strandle::StackArrangement::name,
          strandle::StackLayout::grid};
}

void BM_BareStatxRead(benchmark::State& state) {
  const std::string path = folder().path;
  for (auto _ : state) state.counters["files"] = bareStatxRead(path);
}
BENCHMARK(BM_BareStatxRead)->Unit(benchmark::kMillisecond);

void BM_StackListingByName(benchmark::State& state) {
  const strandle::StackItem stack = byName(folder().path);
  for (auto _ : state) {
    auto files = strandle::stackFiles(stack);
    benchmark::DoNotOptimize(files.data());
    state.counters["files"] = static_cast<double>(files.size());
  }
}
BENCHMARK(BM_StackListingByName)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Rounds of a bare read and a listing one after the other, in thread CPU.
void BM_StackListingAgainstBareRead(benchmark::State& state) {
  const std::string path = folder().path;
  const strandle::StackItem stack = byName(path);
  std::vector<double> bare, listing, ratios;
  for (auto _ : state) {
    double start = bench::threadSeconds();
    bareStatxRead(path);
    const double read = bench::threadSeconds() - start;
    start = bench::threadSeconds();
    auto files = strandle::stackFiles(stack);
    benchmark::DoNotOptimize(files.data());
    const double listed = bench::threadSeconds() - start;
    files = {};  // freed outside the measured part, as the bare read frees nothing
    bare.push_back(read);
    listing.push_back(listed);
    ratios.push_back(listed / read);
  }
  state.counters["bareMs"] = median(bare) * 1000;
  state.counters["listingMs"] = median(listing) * 1000;
  state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_StackListingAgainstBareRead)->Unit(benchmark::kMillisecond)->Iterations(31);

void BM_OpenTenThousandFileStackPanel(benchmark::State& state) {
  bench::FortyTileDesk desk;
  const std::string path = desk.mac.home() + "/Downloads/Many";
  makeFiles(path);
  const strandle::StackItem stack = byName(path);
  strandle::StackController& stacks = desk.app.delegate().controller().stacks();
  // Long enough for the panel to list, lay out and show.
  const base::Seconds settle(0.5);
  std::vector<double> listing, view;
  double megabytes = 0;
  for (auto _ : state) {
    double start = bench::threadSeconds();
    desk.scheduler.advanceBy(settle);
    const double idle = bench::threadSeconds() - start;

    start = bench::threadSeconds();
    auto files = strandle::stackFiles(stack);
    benchmark::DoNotOptimize(files.data());
    const double listed = bench::threadSeconds() - start;
    files = {};

    const double heap = bench::heapMegabytes();
    start = bench::threadSeconds();
    stacks.toggle(stack, {600, 0, 60, 60});
    desk.scheduler.advanceBy(settle);
    const double open = bench::threadSeconds() - start;
    megabytes += bench::heapMegabytes() - heap;
    if (!stacks.panel() || !stacks.panel()->isVisible()) state.SkipWithError("no panel");
    stacks.close();
    desk.scheduler.advanceBy(base::Seconds(1));
    listing.push_back(listed);
    view.push_back(open - idle - listed);
  }
  state.counters["listingMs"] = median(listing) * 1000;
  state.counters["viewFrames"] = median(view) / bench::kFrameSeconds;
  // The first opening alone: nothing of the panel is made yet, the fonts
  // are (the desk has idled after launch, as a user's program has).
  state.counters["firstFrames"] = view.front() / bench::kFrameSeconds;
  state.counters["extraMB"] = megabytes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenTenThousandFileStackPanel)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
