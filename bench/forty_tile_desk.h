#pragma once
// The 40-tile desk the bar benchmarks run the whole program on: 14 pinned
// apps, 20 apps with windows on three desktops, 5 apps and the Finder
// without windows, on one 1512 × 982 display. Virtual time; the program is
// started and given 3 s to settle.

#include <cstdio>
#include <string>

#include "app/app_controller.h"
#include "app/morvane_app.h"
#include "bar/bar_controller.h"
#include "base/scheduler.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"

namespace bench {

constexpr double kFrameSeconds = 1.0 / 120;

// `look` adds top-level keys (a system version, the program's defaults).
inline std::string fortyTileDesk(const std::string& look = "") {
  std::string pinned = R"("com.apple.finder")", apps;
  for (int i = 0; i < 40; ++i) {
    const std::string bundle = "com.example.App" + std::to_string(i);
    if (i < 13) pinned += ",\"" + bundle + "\"";
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", i * 37 % 255, i * 91 % 255, i * 53 % 255);
    std::string windows;
    if (i >= 10 && i < 30)
      windows = R"(, "windows": [{"title": "W", "frame": [100, 100, 600, 400], "space": )" +
                std::to_string(1 + i % 3) + "}]";
    if (!apps.empty()) apps += ",";
    apps += R"({"bundle": ")" + bundle + R"(", "name": "App )" + std::to_string(i) +
            R"(", "path": "/Applications/App)" + std::to_string(i) + R"(.app", "icon": ")" +
            colour + "\"" + windows +
            ((i < 10 || (i >= 30 && i < 35)) ? R"(, "running": false)" : "") + "}";
  }
  return "{" + look +
         R"("displays": [{"id": 1, "frame": [0, 0, 1512, 982], "spaces": [{"id": 1}, {"id": 2},
             {"id": 3}], "current": 1}],
            "dock": {"persistent-apps": [)" +
         pinned + R"(]}, "apps": [)" + apps + R"(], "pointer": [700, 500]})";
}

// The same desk on macOS 26 with the bar as a glass island.
inline constexpr const char* kGlassIsland =
    R"("system": {"version": "26.0"}, "defaults": {"com.tarnell.Morvane": {"style": "island",
       "glass": "regular", "glassBlur": 7}}, )";

struct FortyTileDesk {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac;
  platform::ScopedPlatform installed{mac};
  strandle::MorvaneApp app;

  explicit FortyTileDesk(const std::string& look = "")
      : mac(sim::Scenario::parse(fortyTileDesk(look))) {
    app.delegate().applicationDidFinishLaunching();
    scheduler.advanceBy(base::Seconds(3));
  }
  strandle::BarController::Bar& bar() { return app.delegate().controller().bars().bars.at(0); }
  strandle::DockStore& store() { return app.delegate().controller().store(); }
};

}  // namespace bench
