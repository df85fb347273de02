// Measuring a DerivedData folder of 100,000 files: the cleaner's size walk
// against `du -sb` of the same tree, warm (the tree is walked once before
// timing), side by side in one run. The goal is a walk faster than `du`.
//
// The tree (400 folders of 250 files of 0 to 2 KB) is made once in a fresh
// folder under $TMPDIR (a RAM disk keeps the disk out of it:
// TMPDIR=/dev/shm) and removed at exit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "buildfolders/folder_walk.h"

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

}  // namespace
