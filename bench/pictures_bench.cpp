// Window pictures of 20 windows of 1512 × 982 points at scale 2.
//
// BM_TwentyPicturesAndSmallCopies: the whole round, taking the pictures and
// cutting them down to their small copies, against copying the same pixels
// once ("ratio"). It mixes in the simulator drawing each picture into a new
// 24 MB image (on a Mac the window server does that, outside the program),
// and the service keeps only the newest pictures within its cache limit, so
// only those get their small copies ("smallCopies", summed over the runs).
//
// BM_SmallCopiesOfTwentyPictures: the program's part alone, the 20 pictures
// stored in the service and each cut down to its small copy, against copying
// the same pixels once ("ratio"; the goal is at most 2).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/scheduler.h"
#include "base/task.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "system/thumbnail_service.h"
#include "thread_clock.h"

namespace {

constexpr int kWindows = 20;

std::string desk() {
  std::string windows;
  for (int i = 0; i < kWindows; ++i) {
    if (i) windows += ",";
    windows += R"({"title": "Window )" + std::to_string(i) + R"(", "frame": [0, 0, 1512, 982]})";
  }
  return R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982], "scale": 2}],
             "apps": [{"bundle": "com.example.Editor", "name": "Editor", "icon": "#3366CC",
                       "windows": [)" +
         windows + "]}]}";
}

void BM_TwentyPicturesAndSmallCopies(benchmark::State& state) {
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
  sim::SimulatedMac mac(sim::Scenario::parse(desk()));
  platform::ScopedPlatform installed(mac);
  std::vector<std::uint32_t> numbers;
  for (const auto& [number, w] : mac.windows()) numbers.push_back(number);

  // The baseline: the same pixels, copied once.
  const std::size_t pixels = static_cast<std::size_t>(1512 * 2) * (982 * 2);
  std::vector<std::uint32_t> source(pixels * kWindows, 0xFF3366CC), target(pixels * kWindows);
  double copySeconds = 0, pictureSeconds = 0;
  int smallCopies = 0;

  for (auto _ : state) {
    const auto copyStart = bench::threadSeconds();
    std::memcpy(target.data(), source.data(), source.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(target.data());
    copySeconds += (bench::threadSeconds() - copyStart);

    const auto start = bench::threadSeconds();
    strandle::ThumbnailService service;
    service.setOnSmallCopy([&](std::uint32_t, platform::ImageRef) { ++smallCopies; });
    std::vector<base::TaskHandle<std::optional<platform::ImageRef>>> tasks;
    for (auto number : numbers) tasks.push_back(base::runOnMain(service.image(number, false)));
    scheduler.advanceBy(base::Seconds(1));
    pictureSeconds += (bench::threadSeconds() - start);
    for (const auto& task : tasks)
      if (!task.isFinished() || !*task.result()) state.SkipWithError("a picture was not taken");
  }
  state.counters["ratio"] = pictureSeconds / std::max(copySeconds, 1e-12);
  state.counters["smallCopies"] = smallCopies;
}
BENCHMARK(BM_TwentyPicturesAndSmallCopies)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SmallCopiesOfTwentyPictures(benchmark::State& state) {
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime);
  sim::SimulatedMac mac(sim::Scenario::parse(desk()));
  platform::ScopedPlatform installed(mac);
  std::vector<platform::ImageRef> pictures;
  {
    strandle::ThumbnailService service;
    std::vector<base::TaskHandle<std::optional<platform::ImageRef>>> tasks;
    for (const auto& [number, w] : mac.windows())
      tasks.push_back(base::runOnMain(service.image(number, false)));
    scheduler.advanceBy(base::Seconds(1));
    for (const auto& task : tasks)
      if (task.isFinished() && *task.result()) pictures.push_back(**task.result());
  }
  if (pictures.size() != kWindows) {
    state.SkipWithError("a picture was not taken");
    return;
  }
  const std::size_t pixels = pictures.front()->pixels.size();
  std::vector<std::uint32_t> target(pixels * kWindows);
  double copySeconds = 0, smallSeconds = 0;

  for (auto _ : state) {
    const auto copyStart = bench::threadSeconds();
    for (std::size_t i = 0; i < pictures.size(); ++i)
      std::memcpy(target.data() + i * pixels, pictures[i]->pixels.data(),
                  pixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(target.data());
    copySeconds += (bench::threadSeconds() - copyStart);

    const auto start = bench::threadSeconds();
    // Room for every picture, so that each gets its small copy.
    strandle::ThumbnailService service(pixels * sizeof(std::uint32_t) * (kWindows + 1));
    for (std::size_t i = 0; i < pictures.size(); ++i)
      service.store(pictures[i], static_cast<std::uint32_t>(i + 1));
    scheduler.advanceBy(base::Seconds(1));
    smallSeconds += (bench::threadSeconds() - start);
    if (service.small().size() != pictures.size()) state.SkipWithError("a small copy is missing");
  }
  state.counters["ratio"] = smallSeconds / std::max(copySeconds, 1e-12);
}
BENCHMARK(BM_SmallCopiesOfTwentyPictures)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
