// One full window-list read and Space-map read on a big desk (50 apps, 400
// windows, 4 displays, 16 Spaces), against the 8.33 ms frame of a 120 Hz
// display: the "frame" counter is the share of one frame a read takes.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "system/space_map.h"
#include "system/window_presence.h"

namespace {

constexpr double kFrame = 1.0 / 120.0;

std::string bigDesk() {
  nlohmann::json displays = nlohmann::json::array();
  std::uint64_t space = 1;
  for (int d = 0; d < 4; ++d) {
    nlohmann::json spaces = nlohmann::json::array();
    for (int s = 0; s < 4; ++s) spaces.push_back({{"id", space + s}});
    displays.push_back({{"id", d + 1},
                        {"frame", {d * 1920, 0, 1920, 1080}},
                        {"spaces", spaces},
                        {"current", space}});
    // Ids run on across the displays: index 0 takes 1 to 4, index 1 takes 5 to 8. The window
    // formula below counts on that.
    space += 4;
  }
  nlohmann::json apps = nlohmann::json::array();
  for (int a = 0; a < 50; ++a) {
    nlohmann::json windows = nlohmann::json::array();
    for (int w = 0; w < 8; ++w) {
      // The display and the Space offset both come from (a + w) % 4, so a window's Space id is 5 *
      // display + 1 and the windows sit on Spaces 1, 6, 11 and 16. For a = 1 and w = 2 the display
      // index is 3, the frame starts at x = 5840 and the Space is 16.
      const int display = (a + w) % 4;
      windows.push_back({{"title", "Window " + std::to_string(w)},
                         {"frame", {display * 1920 + 40 * w, 60 + 20 * w, 800, 600}},
                         {"space", display * 4 + 1 + (a + w) % 4}});
    }
    apps.push_back({{"bundle", "com.example.App" + std::to_string(a)},
                    {"name", "App " + std::to_string(a)},
                    {"windows", windows}});
  }
  return nlohmann::json{{"displays", displays}, {"apps", apps}}.dump();
}

void BM_WindowListAndSpaceMap(benchmark::State& state) {
  base::Scheduler scheduler;
  sim::SimulatedMac mac(sim::Scenario::parse(bigDesk()));
  platform::ScopedPlatform installed(mac);
  std::size_t windows = 0;
  for (auto _ : state) {
    const auto list = strandle::WindowPresence::windowList(strandle::WindowPresence::kFullList);
    const auto map = strandle::SpaceMap::read(list);
    windows = list.size();
    benchmark::DoNotOptimize(map);
  }
  state.counters["windows"] = static_cast<double>(windows);
  // The rate divides iterations times the frame length by the measured time, and the inversion
  // turns it over: 100 reads in 0.25 s give 0.833 / 0.25 = 3.33, shown as 0.3 of a frame.
  state.counters["frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrame,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WindowListAndSpaceMap)->Unit(benchmark::kMillisecond);

}  // namespace
