#include "main/snapshots.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "main/outputs.h"
#include "platform/dock.h"
#include "platform/own_windows.h"
#include "platform/window_server.h"
#include "ui/layer.h"
#include "ui/renderer.h"
#include "ui/shape.h"
#include "ui/window.h"

namespace strandle {

namespace {

ui::Color argb(std::uint32_t v) {
  return ui::Color::rgb(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0,
                        ((v >> 24) & 0xFF) / 255.0);
}

const sim::AppState* appOfPid(const sim::SimulatedMac& mac, std::int64_t pid) {
  for (const auto& [bundle, app] : mac.apps())
    if (app.running && app.pid == pid) return &app;
  return nullptr;
}

// What lies below the system Dock (wallpaper, other apps' windows, the
// program's windows under the Dock's level) and what lies above it.
struct Scenes {
  ui::ScreenScene below;
  ui::ScreenScene above;
};

Scenes scenesOf(const HostPlatform& host, const sim::DisplayState& display, double scale) {
  const auto& mac = host.mac();
  Scenes scenes;
  scenes.below.scale = scenes.above.scale = scale;
  scenes.below.frame = scenes.above.frame = base::flipped(display.frame, mac.mainHeight());
  if (auto c = ui::Color::hex(display.wallpaper)) scenes.below.wallpaper = *c;
  scenes.above.wallpaper = ui::Color::clear();

  std::map<int, const ui::Window*> own;
  for (const auto& w : host.visibleWindows())
    if (auto* window = dynamic_cast<const ui::Window*>(w.window)) own[w.number] = window;

  const auto list = host.onScreenWindowList();
  if (!list) return scenes;
  // The list runs front to back; a scene back to front.
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    const auto number = it->find(platform::windowkey::kNumber);
    const auto bounds = it->find(platform::windowkey::kBounds);
    const auto layer = it->find(platform::windowkey::kLayer);
    if (!number || !bounds || !number->integer()) continue;
    const auto rect = platform::rectFromDictionary(*bounds);
    if (!rect) continue;
    const base::Rect frame = base::flipped(*rect, mac.mainHeight());
    if (!frame.intersects(scenes.below.frame)) continue;
    if (auto o = own.find(static_cast<int>(*number->integer())); o != own.end()) {
      auto& scene = o->second->level() > platform::WindowLevel::dock ? scenes.above : scenes.below;
      scene.items.push_back({o->second});
      continue;
    }
    // Other apps' ordinary windows; the Dock is drawn from its own state.
    if (!layer || layer->integer().value_or(-1) != 0) continue;
    ui::ForeignWindow foreign;
    foreign.frame = frame;
    if (auto w = mac.windows().find(static_cast<std::uint32_t>(*number->integer()));
        w != mac.windows().end()) {
      foreign.title = w->second.title;
      if (const auto* app = appOfPid(mac, w->second.pid))
        foreign.color = ui::mix(ui::Color::white(0.97), argb(app->icon).withAlpha(1), 0.18);
    }
    scenes.below.items.push_back({foreign});
  }
  return scenes;
}

// The system Dock where it reserves its strip: a translucent body holding
// its tiles in their apps' colours, at the tile size it has now.
void drawDock(cairo_t* cr, const sim::SimulatedMac& mac, const sim::DisplayState& display,
              double scale) {
  const auto& dock = mac.dockState();
  const auto strip = dock.strips.find(display.id);
  if (strip == dock.strips.end() || strip->second <= 0) return;
  const double thickness = strip->second;
  const double tile = std::min(dock.tileSize, std::max(4.0, thickness - 8));
  const double gap = std::max(2.0, tile * 0.12);
  const double length =
      static_cast<double>(dock.persistentApps.size()) * (tile + gap) + gap + 2 * gap;
  const base::Rect screen = display.frame;  // y down, the picture's own orientation
  const bool vertical = dock.orientation != platform::dock::kOrientationBottom;
  base::Rect body;
  if (!vertical) {
    body = {screen.width() / 2 - length / 2, screen.height() - thickness, length, thickness};
  } else {
    const double x =
        dock.orientation == platform::dock::kOrientationLeft ? 0 : screen.width() - thickness;
    body = {x, screen.height() / 2 - length / 2, thickness, length};
  }
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  ui::addRoundedRect(cr, body.insetBy(1, 1), std::min(12.0, thickness / 3),
                     ui::CornerCurve::continuous);
  cairo_set_source_rgba(cr, 0.12, 0.12, 0.14, 0.55);
  cairo_fill(cr);
  double along = 2 * gap;
  for (const auto& bundle : dock.persistentApps) {
    const auto app = mac.apps().find(bundle);
    const ui::Color c = app != mac.apps().end() ? argb(app->second.icon) : ui::Color::gray();
    const base::Rect r = vertical
                             ? base::Rect{body.midX() - tile / 2, body.minY() + along, tile, tile}
                             : base::Rect{body.minX() + along, body.midY() - tile / 2, tile, tile};
    ui::addRoundedRect(cr, r, tile * 0.22, ui::CornerCurve::continuous);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
    cairo_fill(cr);
    along += tile + gap;
  }
  cairo_restore(cr);
}

}  // namespace

ui::Bitmap renderDisplay(const HostPlatform& host, std::uint32_t id, double scale) {
  const auto& mac = host.mac();
  const auto display = std::find_if(mac.displays().begin(), mac.displays().end(),
                                    [&](const sim::DisplayState& d) { return d.id == id; });
  if (display == mac.displays().end()) return {};
  const Scenes scenes = scenesOf(host, *display, scale);
  ui::Bitmap picture = ui::renderScene(scenes.below);
  if (!picture) return picture;
  cairo_t* cr = cairo_create(picture.surface());
  drawDock(cr, mac, *display, scale);
  if (!scenes.above.items.empty()) {
    const ui::Bitmap above = ui::renderScene(scenes.above);
    cairo_set_source_surface(cr, above.surface(), 0, 0);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  cairo_surface_mark_dirty(picture.surface());
  return picture;
}

std::vector<std::string> writeSnapshots(const HostPlatform& host, const std::string& folder,
                                        const std::string& suffix) {
  std::vector<std::string> written;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const auto& d : host.mac().displays()) {
    const std::string path =
        (std::filesystem::path(folder) / fmt::format("display-{}{}.png", d.id, suffix)).string();
    if (!renderDisplay(host, d.id, d.scale).writePNG(path))
      throw OutputError(fmt::format("{}: cannot be written", path));
    written.push_back(path);
  }
  return written;
}

std::string snapshotSuffix(double every, std::int64_t count) {
  int decimals = 1;
  while (decimals < 3) {
    const double scaled = every * std::pow(10.0, decimals);
    if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) break;
    ++decimals;
  }
  return fmt::format("-{:.{}f}s", every * static_cast<double>(count), decimals);
}

}  // namespace strandle
