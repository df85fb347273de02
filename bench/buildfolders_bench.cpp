// Measuring a DerivedData folder of 100,000 files: the cleaner's size walk
// against `du -sb` of the same tree, warm (the tree is walked once before
// timing), side by side in one run. The goal is a walk faster than `du`.
//
// The tree (400 folders of 250 files of 0 to 2 KB) is made once in a fresh
// folder under $TMPDIR (a RAM disk keeps the disk out of it:
// TMPDIR=/dev/shm) and removed at exit.
//
// The same walk over 20,000 small folders (two files each, 20 to a folder),
// where the cost of each folder, not of each file, counts.
//
// Deleting a build folder of 10,000 files in 400 folders: the cleaner's
// removal against the library's `remove_all`, each on a fresh tree made
// untimed.
//
// A size arriving in the open cleaner of 1 and of 400 folders: the real time
// of the change and the pass it brings, in 120 Hz frames ("frameFraction"),
// and the view bodies it evaluates ("bodies"). The goal: 400 rows cost what
// one row costs.
//
// 2,000 projects listed and measured, from a fresh model to the last size,
// with the cleaner closed and open: the real time, the CPU time of the whole
// process and of the main thread, in seconds, and the passes the open panel
// ran. The goal: the open panel adds at most a fifth to the closed run's CPU.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/scheduler.h"
#include "buildfolders/derived_data.h"
#include "buildfolders/folder_removal.h"
#include "buildfolders/folder_walk.h"
#include "buildfolders/xcode_panel.h"
#include "panel_costs.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "platform/plist.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "thread_clock.h"
#include "ui/hosting_view.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 400;
constexpr int kFilesPerFolder = 250;

struct Tree {
  fs::path root;
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "strandle-dd-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    const std::string content(2048, 'x');
    for (int f = 0; f < kFolders; ++f) {
      // Build/Intermediates/<n>/..., as deep as a real build folder goes.
      const fs::path folder = root / "App-1/Build/Intermediates.noindex" /
                              ("Target" + std::to_string(f / 20)) / ("Objects" + std::to_string(f));
      fs::create_directories(folder);
      for (int i = 0; i < kFilesPerFolder; ++i)
        std::ofstream(folder / ("file" + std::to_string(i) + ".o"), std::ios::binary)
            .write(content.data(), (f * 31 + i * 97) % 2049);
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

const Tree& tree() {
  static const Tree kTree;
  return kTree;
}

// `folders` folders in groups of 20 below `root`, each with `files` files of
// 0 to 2 KB.
void makeBuildFolder(const fs::path& root, int folders, int files) {
  const std::string content(2048, 'x');
  for (int f = 0; f < folders; ++f) {
    const fs::path folder =
        root / ("Group" + std::to_string(f / 20)) / ("Objects" + std::to_string(f));
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i)
      std::ofstream(folder / ("file" + std::to_string(i) + ".o"), std::ios::binary)
          .write(content.data(), (f * 31 + i * 97) % 2049);
  }
}

// A fresh folder under $TMPDIR, removed with its contents at exit.
struct Scratch {
  fs::path root;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "strandle-dd-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

const fs::path& manyFolders() {
  static const Scratch kScratch;
  static const bool kIsMade = (makeBuildFolder(kScratch.root / "App-1", 20'000, 2), true);
  (void)kIsMade;
  return kScratch.root;
}

// `du -sb <folder>`, its output thrown away; an argument list, no shell.
void runDu(const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string du = "du", flags = "-sb", path = folder.string();
  char* argv[] = {du.data(), flags.data(), path.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "du", &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

// A project `name` under ~/Projects and its DerivedData folder, which names it; gives the folder.
fs::path makeProject(const fs::path& home, const std::string& name) {
  const fs::path project = home / "Projects" / (name + ".xcodeproj");
  fs::create_directories(project);
  const fs::path folder = home / "Library/Developer/Xcode/DerivedData" / (name + "-1");
  fs::create_directories(folder);
  platform::writePlistFile((folder / "info.plist").string(),
                           platform::PlistDict{{"WorkspacePath", project.string()}});
  return folder;
}

void BM_FolderSize(benchmark::State& state) {
  const fs::path folder = tree().root / "App-1";
  std::int64_t bytes = strandle::measureFolder(folder);  // warm
  for (auto _ : state) {
    bytes = strandle::measureFolder(folder);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["files"] = kFolders * kFilesPerFolder;
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FolderSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DuSb(benchmark::State& state) {
  const fs::path folder = tree().root / "App-1";
  runDu(folder);  // warm
  for (auto _ : state) runDu(folder);
  state.counters["files"] = kFolders * kFilesPerFolder;
}
BENCHMARK(BM_DuSb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FolderSizeOfManyFolders(benchmark::State& state) {
  const fs::path folder = manyFolders() / "App-1";
  std::int64_t bytes = strandle::measureFolder(folder);  // warm
  for (auto _ : state) {
    bytes = strandle::measureFolder(folder);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["folders"] = 20'000;
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FolderSizeOfManyFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

// Removes a fresh tree of 10,000 files with `remove` each time.
template <class Remove>
void removingFreshTrees(benchmark::State& state, Remove remove) {
  const Scratch scratch;
  const fs::path folder = scratch.root / "App-1";
  for (auto _ : state) {
    state.PauseTiming();
    makeBuildFolder(folder, 400, 25);
    state.ResumeTiming();
    remove(folder);
  }
  state.counters["files"] = 400 * 25;
}

void BM_RemoveFolderTree(benchmark::State& state) {
  removingFreshTrees(state, [](const fs::path& folder) { strandle::removeFolderTree(folder); });
}
BENCHMARK(BM_RemoveFolderTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemoveAll(benchmark::State& state) {
  removingFreshTrees(state, [](const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  });
}
BENCHMARK(BM_RemoveAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SizeArrivingInTheCleaner(benchmark::State& state) {
  constexpr double kFrameSeconds = 1.0 / 120;
  const auto rows = static_cast<int>(state.range(0));
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
  sim::SimulatedMac mac(
      sim::Scenario::parse(R"({"apps": [{"bundle": "com.apple.dt.Xcode", "name": "Xcode"}]})"));
  platform::ScopedPlatform installed(mac);
  const fs::path home = mac.home();
  std::vector<fs::path> folders;
  for (int i = 0; i < rows; ++i) folders.push_back(makeProject(home, "App" + std::to_string(i)));
  strandle::XcodePanel panel;
  panel.toggle({400, 40, 40, 40});
  strandle::DerivedData& model = panel.derivedData();
  for (int i = 0; i < 10'000 && model.sizes()->size() < folders.size(); ++i)
    scheduler.advanceBy(base::Seconds(0.01));
  if (model.sizes()->size() != folders.size()) state.SkipWithError("the sizes did not arrive");
  ui::HostingView& host = panel.panel().hosting();
  host.layoutSubtreeIfNeeded();
  double seconds = 0;
  std::uint64_t bodies = 0;
  int next = 0;
  for (auto _ : state) {
    strandle::DerivedData::Sizes sizes = model.sizes().get();
    sizes[folders[next++ % rows]] += 4096;
    const std::uint64_t before = host.bodyCount();
    const auto start = std::chrono::steady_clock::now();
    model.sizes().set(std::move(sizes));
    scheduler.advanceBy(base::Seconds(0));
    host.layoutSubtreeIfNeeded();
    seconds += bench::secondsSince(start);
    bodies += host.bodyCount() - before;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["frameFraction"] = seconds / n / kFrameSeconds;
  state.counters["bodies"] = static_cast<double>(bodies) / n;
}
BENCHMARK(BM_SizeArrivingInTheCleaner)->Arg(1)->Arg(400)->Unit(benchmark::kMillisecond);

double processSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_TwoThousandProjects(benchmark::State& state) {
  constexpr int kProjects = 2000;
  const bool open = state.range(0) != 0;
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
  sim::SimulatedMac mac(
      sim::Scenario::parse(R"({"apps": [{"bundle": "com.apple.dt.Xcode", "name": "Xcode"}]})"));
  platform::ScopedPlatform installed(mac);
  const fs::path home = mac.home();
  for (int i = 0; i < kProjects; ++i) makeProject(home, "Project" + std::to_string(i));
  double real = 0, cpu = 0, mainThread = 0;
  std::uint64_t passes = 0;
  for (auto _ : state) {
    // A fresh model each time: every size arrives anew.
    strandle::XcodePanel panel;
    strandle::DerivedData& model = panel.derivedData();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds(), threadStart = bench::threadSeconds();
    if (open)
      panel.toggle({400, 40, 40, 40});
    else
      model.reload();
    for (int i = 0; i < 1'000'000 &&
                    (model.isLoading().get() || model.sizes()->size() < model.folders()->size());
         ++i)
      scheduler.advanceBy(base::Seconds(0.01));
    if (open) panel.panel().hosting().layoutSubtreeIfNeeded();
    real += bench::secondsSince(start);
    cpu += processSeconds() - cpuStart;
    mainThread += bench::threadSeconds() - threadStart;
    if (model.sizes()->size() != kProjects) state.SkipWithError("the sizes did not arrive");
    if (open)
      passes += panel.panel().hosting().passCount() + panel.panel().hosting().scopedPassCount();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["real_s"] = real / n;
  state.counters["cpu_s"] = cpu / n;
  state.counters["main_cpu_s"] = mainThread / n;
  state.counters["passes"] = static_cast<double>(passes) / n;
}
BENCHMARK(BM_TwoThousandProjects)
    ->ArgName("open")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
