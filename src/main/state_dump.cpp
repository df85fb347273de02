#include "main/state_dump.h"

#include <cmath>

#include "app/app_controller.h"
#include "app/bar_mode.h"
#include "platform/menus.h"
#include "platform/status_bar.h"

namespace strandle {

using nlohmann::json;

namespace {

json frameJSON(const base::Rect& r) {
  return {r.minX(), r.minY(), r.width(), r.height()};
}

// The display whose screen frame holds the middle of `frame` (screen coordinates).
json displayOf(const sim::SimulatedMac& mac, const base::Rect& frame) {
  for (const auto& d : mac.displays())
    if (base::flipped(d.frame, mac.mainHeight()).contains(frame.mid())) return d.id;
  return nullptr;
}

}  // namespace

json stateDump(const HostPlatform& host, const AppController* controller, base::Seconds elapsed) {
  const auto& mac = host.mac();
  json out = mac.dump();
  // Seconds since the run started, not since the simulated machine booted.
  out["time"] = std::round(elapsed.count() * 1000) / 1000;

  out["mode"] = controller ? json(std::string(rawValue(controller->mode()))) : json(nullptr);

  json bars = json::array();
  json panels = json::array();
  for (const auto& w : host.allWindows()) {
    if (w.state.kind == "bar") {
      bars.push_back({{"display", displayOf(mac, w.state.frame)},
                      {"frame", frameJSON(w.state.frame)},
                      {"visible", w.state.visible},
                      {"number", w.number}});
    } else {
      panels.push_back({{"kind", w.state.kind},
                        {"title", w.state.title},
                        {"frame", frameJSON(w.state.frame)},
                        {"visible", w.state.visible},
                        {"number", w.number}});
    }
  }
  out["bars"] = bars;
  out["panels"] = panels;

  json statusItem = nullptr;
  if (controller && controller->statusItem()) {
    const auto& item = controller->statusItem();
    statusItem = {{"symbol", item->symbol()},
                  {"menu", item->menu() ? json(item->menu()->titles()) : json::array()}};
  }
  out["statusItem"] = statusItem;
  return out;
}

}  // namespace strandle
