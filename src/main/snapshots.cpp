/*
 * Turns what the simulated Mac has on screen into cairo pictures, and from those into PNG files
 * and a JSON list of how well texts stand out. scenesOf sorts a display's windows into two
 * back-to-front scenes, below and above the Dock; paintDisplay lays down the lower scene, the
 * Dock, the upper scene and the drag picture, in that order. Whole pictures (pictureOf) and
 * partial repaints (paintDamage) both go through paintDisplay, so they agree. Window and scene
 * frames are in points with y up, while places inside a picture have y down from the display's top
 * left. A scene points at live windows and the Dock is read at painting time, so paint before the
 * host changes.
 */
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
#include "sim/desktop.h"
#include "sim/quick_look_panel.h"
#include "sim/window_face.h"
#include "ui/ink.h"
#include "ui/layer.h"
#include "ui/look_hash.h"
#include "ui/native_view.h"
#include "ui/renderer.h"
#include "ui/shape.h"
#include "ui/title_bar.h"
#include "ui/window.h"

namespace strandle {

namespace {

// Takes the bytes as alpha, red, green, blue from the top: 0xFF336699 gives red 0.2, green 0.4,
// blue 0.6 and alpha 1.
ui::Color argb(std::uint32_t v) {
  return ui::Color::rgb(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0,
                        ((v >> 24) & 0xFF) / 255.0);
}

// The display's scene; with `inkHidden`, the windows the system draws in the
// program's process leave their texts out and no drag picture is drawn (what
// lies beneath the texts, for the ink).
DisplayScene scenesOf(const HostPlatform& host, const sim::DisplayState& display, double scale,
                      bool inkHidden = false) {
  const auto& mac = host.mac();
  DisplayScene scenes;
  scenes.below.scale = scenes.above.scale = scale;
  // Both scenes get the display's frame turned to y up about the main display's height, the same
  // turn the window bounds get below, so the two can be compared directly.
  scenes.below.frame = scenes.above.frame = base::flipped(display.frame, mac.mainHeight());
  if (auto c = ui::Color::hex(display.wallpaper)) scenes.below.wallpaper = *c;
  // Clear, because the upper scene is painted over the lower one and the Dock; a wallpaper here
  // would hide both.
  scenes.above.wallpaper = ui::Color::clear();
  scenes.showsDragPicture = !inkHidden;

  // Looks up the program's windows by number. A window that is not a ui::Window gets no entry and
  // falls through to the branches for system panels and other windows.
  std::map<int, const ui::Window*> own;
  // Every window the program made; the window list below says which are on screen.
  for (const auto& w : host.allWindows())
    if (auto* window = dynamic_cast<const ui::Window*>(w.window)) own[w.number] = window;

  // Without a list the display still has its scene: the wallpaper and no windows.
  const auto list = host.onScreenWindowList();
  if (!list) return scenes;
  // The list runs front to back; a scene back to front.
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    const auto number = it->find(platform::windowkey::kNumber);
    const auto bounds = it->find(platform::windowkey::kBounds);
    const auto layer = it->find(platform::windowkey::kLayer);
    // The layer may be missing here, since the program's own windows and the system panels are
    // recognised by number; other windows need it further down.
    if (!number || !bounds || !number->integer()) continue;
    const auto rect = platform::rectFromDictionary(*bounds);
    if (!rect) continue;
    const base::Rect frame = base::flipped(*rect, mac.mainHeight());
    // A window that straddles two displays passes this test for both and so is in both pictures.
    if (!frame.intersects(scenes.below.frame)) continue;
    if (auto o = own.find(static_cast<int>(*number->integer())); o != own.end()) {
      // A window at exactly the Dock's level goes below it; it takes a higher level to be drawn
      // over the Dock.
      auto& scene = o->second->level() > platform::WindowLevel::dock ? scenes.above : scenes.below;
      scene.items.push_back({o->second});
      continue;
    }
    // The Quick Look panel, a window of the program's process the system draws.
    if (const sim::SimQuickLookPanel& quickLook = mac.quickLookPanel();
        quickLook.isShown() && *number->integer() == quickLook.number()) {
      // Shared by the drawing closure and by the scene itself, where writeInk reads the face's
      // texts, so it lives as long as either needs it.
      auto face = std::make_shared<const sim::QuickLookFace>(
          quickLook.face(ui::NativeView::applicationColorScheme(), mac.simQuickLook()));
      auto& scene = quickLook.level() > platform::WindowLevel::dock ? scenes.above : scenes.below;
      // Noted before the push, while the scene's size is still the index the panel is about to
      // get. The flag tells which of the two scenes that index counts in.
      scenes.quickLook = {&scene == &scenes.above, scene.items.size()};
      scenes.quickLookFace = face;
      // The key takes in inkHidden because the same panel with and without its texts makes two
      // different pictures.
      scene.items.push_back({ui::ForeignWindow{
          .frame = frame,
          .title = face->title,
          .color = face->body,
          .face = [face, inkHidden](cairo_t* cr,
                                    const base::Rect& at) { face->draw(cr, at, !inkHidden); },
          .faceKey = ui::LookHash().add(face->look).add(inkHidden).value()}});
      continue;
    }
    // The colour panel, a window of the program's process the system draws.
    if (*number->integer() == static_cast<std::int64_t>(sim::SimColorPanel::kWindowNumber)) {
      // Only read: the platform hands its panel out through a non-const call.
      const auto* panel = dynamic_cast<const sim::SimColorPanel*>(
          const_cast<HostPlatform&>(host).mac().colorPanel());
      if (!panel) continue;
      const auto c = panel->color();
      // Drawn in the Mac's appearance, as the system draws its panels.
      const ui::ColorScheme scheme = ui::NativeView::applicationColorScheme();
      // Empties just the title that is drawn; the item keeps its title "Colors" either way.
      const std::string title = inkHidden ? "" : "Colors";
      scenes.below.items.push_back({ui::ForeignWindow{
          .frame = frame,
          .title = "Colors",
          .color = ui::DynamicColor::windowBackground().resolve(scheme),
          .face =
              [scheme, title](cairo_t* cr, const base::Rect& at) {
                ui::drawTitleBar(cr,
                                 {at.minX(), at.minY(), at.width(),
                                  std::min(ui::Window::kTitleBarHeight, at.height())},
                                 title, scheme, {true, true, false});
              },
          .swatch = ui::Color::rgb(c.red, c.green, c.blue, c.alpha),
          .faceKey = ui::LookHash().add(scheme == ui::ColorScheme::dark).add(inkHidden).value()}});
      continue;
    }
    // Other apps' ordinary windows; the Dock is drawn from its own state.
    if (!layer || layer->integer().value_or(-1) != 0) continue;
    // A window the Mac has no record of keeps the frame alone, without title, colour or face of
    // its own.
    ui::ForeignWindow foreign;
    foreign.frame = frame;
    if (auto w = mac.windows().find(static_cast<std::uint32_t>(*number->integer()));
        w != mac.windows().end()) {
      // Drawn as the window server's picture of it is.
      const std::uint32_t colour = mac.windowColour(w->second);
      foreign.title = w->second.title;
      foreign.color = sim::windowBodyColour(colour);
      // The title and colour are copied into the closure, so drawing needs nothing from the Mac's
      // window table. inkHidden plays no part: no ink is sampled from other apps' windows, and
      // their titles belong to what lies beneath.
      foreign.face = [title = w->second.title, colour](cairo_t* cr, const base::Rect& at) {
        sim::drawWindowFace(cr, at, title, colour);
      };
    }
    scenes.below.items.push_back({foreign});
  }
  return scenes;
}

// Where the Dock's body lies on the display (points, y down), and how big
// its tiles are drawn; nothing when it reserves no strip there.
struct DockBody {
  // Measured from this display's own top left, not from the main display's.
  base::Rect body;
  double tile = 0;
  double gap = 0;
  // The strip's reserved height or, for a Dock at the side, its width.
  double thickness = 0;
  bool vertical = false;
};

// With tiles of 50 points, a strip of 70 and 4 apps, the gap is 6 and the length 4 * 56 + 6 + 12 =
// 242. At the bottom of a 1440 by 900 display the body then starts at x 599, y 830.
std::optional<DockBody> dockBody(const sim::SimulatedMac& mac, const sim::DisplayState& display) {
  const auto& dock = mac.dockState();
  const auto strip = dock.strips.find(display.id);
  if (strip == dock.strips.end() || strip->second <= 0) return std::nullopt;
  DockBody d;
  const double thickness = d.thickness = strip->second;
  // A strip too thin for the set tile size shrinks the tiles to leave 4 points on either side: a
  // strip of 40 holds tiles of at most 32.
  d.tile = std::min(dock.tileSize, std::max(4.0, thickness - 8));
  d.gap = std::max(2.0, d.tile * 0.12);
  // Leaves two gaps before the first tile and two after the last. drawDock starts at the same two
  // gaps, so a change to one needs the other changed too.
  const double length =
      static_cast<double>(dock.persistentApps.size()) * (d.tile + d.gap) + d.gap + 2 * d.gap;
  const base::Rect screen = display.frame;  // y down, the picture's own orientation
  d.vertical = dock.orientation != platform::dock::kOrientationBottom;
  if (!d.vertical) {
    d.body = {screen.width() / 2 - length / 2, screen.height() - thickness, length, thickness};
  } else {
    // Anything that is neither bottom nor left is placed at the right edge.
    const double x =
        dock.orientation == platform::dock::kOrientationLeft ? 0 : screen.width() - thickness;
    d.body = {x, screen.height() / 2 - length / 2, thickness, length};
  }
  return d;
}

// The app's icon picture drawn so that its rounded square fills `tile`.
void drawIcon(cairo_t* cr, const platform::Image& icon, const base::Rect& tile) {
  // The artwork leaves a margin of 4 points in 64 around its square.
  const double side = tile.width() * 64 / 56;
  // Only read as a source; cairo asks for a mutable pointer all the same.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(icon.pixels.data()));
  // The surface borrows the icon's pixels without copying them, so it must not outlive `icon`; it
  // is destroyed before the return.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      data, CAIRO_FORMAT_ARGB32, icon.width, icon.height, icon.bytesPerRow());
  cairo_save(cr);
  // Centres the larger picture on the tile so that its margin falls outside: for a tile of 56
  // points it is 64 wide and starts 4 points before the tile. The shift comes before the scaling
  // below because it is in points, not icon pixels.
  cairo_translate(cr, tile.midX() - side / 2, tile.midY() - side / 2);
  cairo_scale(cr, side / icon.width, side / icon.height);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

// The system Dock where it reserves its strip: a translucent body holding
// its tiles, each its app's icon, at the tile size it has now.
void drawDock(cairo_t* cr, const sim::SimulatedMac& mac, const sim::DisplayState& display,
              double scale) {
  const auto d = dockBody(mac, display);
  if (!d) return;
  const auto& dock = mac.dockState();
  const base::Rect body = d->body;
  const double tile = d->tile;
  // Scales to points itself, so the caller has to hand over a context in pixels whose origin is
  // the display's top left.
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  ui::addRoundedRect(cr, body.insetBy(1, 1), std::min(12.0, d->thickness / 3),
                     ui::CornerCurve::continuous);
  cairo_set_source_rgba(cr, 0.12, 0.12, 0.14, 0.55);
  cairo_fill(cr);
  // The same two gaps dockBody counts at the near end.
  double along = 2 * d->gap;
  for (const auto& bundle : dock.persistentApps) {
    const base::Rect r = d->vertical
                             ? base::Rect{body.midX() - tile / 2, body.minY() + along, tile, tile}
                             : base::Rect{body.minX() + along, body.midY() - tile / 2, tile, tile};
    // Moved on before the icon is looked up, as the loop goes on early for a tile that has a
    // picture.
    along += tile + d->gap;
    const auto icon = mac.appIcon(bundle);
    if (icon && icon->width > 0 && icon->height > 0) {
      drawIcon(cr, *icon, r);
      continue;
    }
    // Without a usable picture the tile is a rounded square in the app's own colour, or gray when
    // the Mac does not know the app.
    const auto app = mac.apps().find(bundle);
    const ui::Color c = app != mac.apps().end() ? argb(app->second.icon) : ui::Color::gray();
    ui::addRoundedRect(cr, r, tile * 0.22, ui::CornerCurve::continuous);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// The picture of the program's drag in progress, where it lies relative to
// the pointer, above everything else on the display.
void drawDragPicture(cairo_t* cr, const sim::SimulatedMac& mac, const base::Rect& pictured,
                     double scale) {
  // No drag, or one without a picture of any size, draws nothing; the size check also keeps the
  // divisions below away from zero.
  const auto& drag = mac.dragPicture();
  if (!drag || !drag->image || drag->image->width <= 0 || drag->image->height <= 0) return;
  const base::Point pointer = mac.pointer();
  // The offset is kept relative to the pointer, so adding the pointer gives the place on the
  // desktop, y up like `pictured`.
  const base::Rect at = drag->offset.offsetBy(pointer.x, pointer.y);
  if (!at.intersects(pictured)) return;
  const ui::Bitmap picture = ui::Bitmap::fromImage(drag->image, drag->scale);
  if (!picture) return;
  const base::Size size = picture.size();
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  // Points from the display's top left, y down.
  cairo_translate(cr, at.minX() - pictured.minX(), pictured.maxY() - at.maxY());
  // Two steps: the first stretches the picture's points to fill the drag's rectangle, the next
  // turns pixels into points. A picture 200 pixels wide at scale 2 is 100 points; in a rectangle
  // of 150 each pixel gets 1.5 * 0.5 = 0.75 points, and 200 of them make 150.
  cairo_scale(cr, at.width() / size.width, at.height() / size.height);
  cairo_scale(cr, 1 / picture.scale(), 1 / picture.scale());
  cairo_set_source_surface(cr, picture.surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

// Nothing for an id no display has. The scene holds plain pointers to the program's windows, so it
// must be used while they exist.
std::optional<DisplayScene> sceneOfDisplay(const HostPlatform& host, std::uint32_t id,
                                           double scale) {
  const auto& displays = host.mac().displays();
  const auto display = std::find_if(displays.begin(), displays.end(),
                                    [&](const sim::DisplayState& d) { return d.id == id; });
  if (display == displays.end()) return std::nullopt;
  return scenesOf(host, *display, scale);
}

// Expects a context in pixels with its origin at the display's top left, and `display` must be the
// one `scene` was made from: the windows come from the scene, the Dock from the Mac as it is now.
void paintDisplay(cairo_t* cr, const HostPlatform& host, const sim::DisplayState& display,
                  const DisplayScene& scene) {
  const double scale = scene.below.scale;
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  // The key stands for the look of the lower scene; it goes into the ground's key further down,
  // for glass in the windows above.
  const auto belowKey = ui::drawScene(cr, scene.below);
  cairo_restore(cr);
  drawDock(cr, host.mac(), display, scale);
  // With no window above the Dock there is no glass that needs a ground and no level to compose,
  // so just the drag picture is left to draw.
  if (scene.above.items.empty()) {
    if (scene.showsDragPicture) drawDragPicture(cr, host.mac(), scene.below.frame, scale);
    return;
  }
  // What the windows above the Dock's level see through their glass: the
  // scene below and the Dock, told apart by their looks.
  ui::SceneGround ground;
  // The Dock's look is part of the key because a changed Dock changes the ground even when the
  // windows below stay as they were. If the lower scene has no key, none is set here.
  if (belowKey)
    ground.key = ui::LookHash().add(*belowKey).add(dockLook(host.mac(), display)).value();
  // Called with a context already in points. drawDock scales to points itself, so the scale is
  // undone around it; otherwise the Dock would come out scaled twice.
  ground.paint = [&](cairo_t* g) {
    ui::drawSceneBehind(g, scene.below);
    cairo_save(g);
    cairo_scale(g, 1 / scale, 1 / scale);
    drawDock(g, host.mac(), display, scale);
    cairo_restore(g);
  };
  // Composed on their own first, as the window server composes a level.
  cairo_push_group(cr);
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  ui::drawScene(cr, scene.above, &ground);
  cairo_restore(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  // After the group is painted, so that the drag lies over the upper windows too.
  if (scene.showsDragPicture) drawDragPicture(cr, host.mac(), scene.below.frame, scale);
}

// `area` is in the display's points, y down, while `origin` and `bounds` are in the surface's
// pixels. Returns the pixels repainted, or nothing when the area misses the display or the
// surface.
std::optional<base::Rect> paintDamage(cairo_t* cr, const HostPlatform& host,
                                      const sim::DisplayState& display, const DisplayScene& scene,
                                      base::Point origin, const base::Rect& area,
                                      const base::Rect& bounds) {
  const double scale = scene.below.scale;
  const base::Size size = scene.below.frame.size;
  // Whole pixels, within the display and the surface.
  const double x0 = std::max({bounds.minX(), origin.x, std::floor(origin.x + area.minX() * scale)});
  const double y0 = std::max({bounds.minY(), origin.y, std::floor(origin.y + area.minY() * scale)});
  // Starts round down and ends round up, so a pixel touched in part is repainted whole: at scale 2
  // with origin 0, points 10.3 to 20.2 become pixels 20 to 41.
  const double x1 = std::min({bounds.maxX(), std::ceil(origin.x + size.width * scale),
                              std::ceil(origin.x + area.maxX() * scale)});
  const double y1 = std::min({bounds.maxY(), std::ceil(origin.y + size.height * scale),
                              std::ceil(origin.y + area.maxY() * scale)});
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  cairo_save(cr);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(cr);
  // An opaque wallpaper covers every pixel anyway.
  if (scene.below.wallpaper.a < 1) {
    // Old pixels would show through a translucent wallpaper and build up with every repaint. The
    // clip keeps the clearing to the damaged pixels, and the operator is put back before anything
    // is drawn.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  // Moved after the clip, which is given in the surface's pixels. The whole display is then
  // painted and the clip lets through the damaged part.
  cairo_translate(cr, origin.x, origin.y);
  paintDisplay(cr, host, display, scene);
  cairo_restore(cr);
  return base::Rect{x0, y0, x1 - x0, y1 - y0};
}

// Sums up what drawDock shows: place, tile size, side and each app's icon. Anything drawDock newly
// depends on belongs here too, as paintDisplay tells one ground from another by this value.
std::uint64_t dockLook(const sim::SimulatedMac& mac, const sim::DisplayState& display) {
  ui::LookHash h;
  const auto area = dockArea(mac, display);
  // Displays without a Dock strip share the value of an empty hash.
  if (!area) return h.value();
  const auto& dock = mac.dockState();
  h.add(*area).add(dock.tileSize).add(static_cast<int>(dock.orientation));
  for (const auto& bundle : dock.persistentApps) {
    h.add(std::string_view(bundle));
    if (const auto app = mac.apps().find(bundle); app != mac.apps().end())
      h.add(static_cast<std::uint64_t>(app->second.icon))
          .add(std::string_view(app->second.iconSymbol))
          .add(std::string_view(app->second.name));
  }
  return h.value();
}

// In points from the display's top left, y down, the form paintDamage takes for its area.
std::optional<base::Rect> dockArea(const sim::SimulatedMac& mac, const sim::DisplayState& display) {
  const auto d = dockBody(mac, display);
  if (!d) return std::nullopt;
  return d->body;
}

namespace {

ui::Bitmap pictureOf(const HostPlatform& host, const sim::DisplayState& display,
                     const DisplayScene& scene) {
  const double scale = scene.below.scale;
  const base::Size size = scene.below.frame.size;
  // Rounded up, so that a display whose size is no whole number of pixels keeps its last row and
  // column.
  ui::Bitmap picture = ui::Bitmap::create(static_cast<int>(std::ceil(size.width * scale)),
                                          static_cast<int>(std::ceil(size.height * scale)), scale);
  if (!picture) return picture;
  cairo_t* cr = cairo_create(picture.surface());
  paintDisplay(cr, host, display, scene);
  cairo_destroy(cr);
  // Pending drawing has to reach the surface's memory before its pixels are read directly.
  cairo_surface_flush(picture.surface());
  cairo_surface_mark_dirty(picture.surface());
  return picture;
}

// Whether `window` draws anything over `r` (points in the display's picture,
// y down, which shows `pictured`): a window faded out entirely, or clear
// there, hides nothing beneath it. `drawn` keeps each window's picture.
bool drawsOver(const ui::Window& window, const base::Rect& r, const base::Rect& pictured,
               double scale, std::map<const ui::Window*, ui::Bitmap>& drawn) {
  if (!window.isVisible() || window.alphaValue() <= 0.01) return false;
  const base::Rect f = window.frame();
  // Moves `r` from the picture to the window's own top left, then cuts it to the window. On a
  // display 900 high, a window at x 100 whose top edge is at y 700 starts 200 down the picture, so
  // a text at (150, 230) is at (50, 30) in it.
  const base::Rect local = r.offsetBy(-(f.minX() - pictured.minX()), -(pictured.maxY() - f.maxY()))
                               .intersection({0, 0, f.width(), f.height()});
  if (local.isEmpty()) return false;
  // Each window is rendered once, however many samples are checked against it. The pictures are
  // made at one scale, so a map must not be shared between displays of different scales.
  auto [picture, added] = drawn.try_emplace(&window);
  if (added) picture->second = ui::renderWindow(window, scale);
  const ui::Bitmap& p = picture->second;
  if (!p) return false;
  const double s = p.scale();
  // Rounded outwards and held within the picture, so the loop below never reads past its edge.
  const int x0 = std::max(0, static_cast<int>(std::floor(local.minX() * s)));
  const int y0 = std::max(0, static_cast<int>(std::floor(local.minY() * s)));
  const int x1 = std::min(p.pixelWidth(), static_cast<int>(std::ceil(local.maxX() * s)));
  const int y1 = std::min(p.pixelHeight(), static_cast<int>(std::ceil(local.maxY() * s)));
  // One pixel that is not fully clear is enough to count as covering, and ends the search.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (p.pixel(x, y).a > 0) return true;
  return false;
}

}  // namespace

// An empty bitmap for an id no display has.
ui::Bitmap renderDisplay(const HostPlatform& host, std::uint32_t id, double scale) {
  const auto& displays = host.mac().displays();
  const auto display = std::find_if(displays.begin(), displays.end(),
                                    [&](const sim::DisplayState& d) { return d.id == id; });
  if (display == displays.end()) return {};
  return pictureOf(host, *display, scenesOf(host, *display, scale));
}

std::vector<std::string> writeSnapshots(const HostPlatform& host, const std::string& folder,
                                        const std::string& suffix) {
  std::vector<std::string> written;
  std::error_code ec;
  // A failure is not reported here; a picture that cannot be written into the folder throws below.
  // Files already written by then stay where they are.
  std::filesystem::create_directories(folder, ec);
  for (const auto& d : host.mac().displays()) {
    // Display 1 gives "display-1.png" in the final set and "display-1-2.0s.png" with the suffix
    // "-2.0s".
    const std::string path =
        (std::filesystem::path(folder) / fmt::format("display-{}{}.png", d.id, suffix)).string();
    if (!renderDisplay(host, d.id, d.scale).writePNG(path))
      throw OutputError(fmt::format("{}: cannot be written", path));
    written.push_back(path);
  }
  // The menus and alerts only with the final set: every one shown during the run.
  if (!suffix.empty()) return written;
  // Files are counted from 1 in the order of the list: "menu-1.png", "menu-2.png".
  const auto writeEach = [&](const std::vector<platform::ImageRef>& pictures, const char* kind) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const std::string path =
          (std::filesystem::path(folder) / fmt::format("{}-{}.png", kind, i + 1)).string();
      if (!ui::Bitmap::fromImage(pictures[i]).writePNG(path))
        throw OutputError(fmt::format("{}: cannot be written", path));
      written.push_back(path);
    }
  };
  writeEach(host.mac().menuPictures(), "menu");
  writeEach(host.mac().alertPictures(), "alert");
  return written;
}

void writeInk(const HostPlatform& host, const std::string& path) {
  nlohmann::json out = nlohmann::json::array();
  // Opacity is left out of the hex colour, since the ink's own is given separately as
  // "inkOpacity".
  const auto hex = [](const ui::Color& c) { return c.withAlpha(1).hexString(); };
  // Where a sample was seen (`place`), then the sample.
  const auto entry = [&hex](nlohmann::json place, const ui::InkSample& s) {
    const base::Rect& f = s.frame;
    place["kind"] = s.kind;
    place["content"] = s.content;
    place["frame"] = {f.minX(), f.minY(), f.width(), f.height()};
    place["ink"] = hex(s.ink);
    place["inkOpacity"] = std::round(s.ink.a * 1000) / 1000;
    place["beneath"] = hex(s.beneath);
    place["contrast"] = std::round(s.contrast * 100) / 100;
    return place;
  };
  for (const auto& d : host.mac().displays()) {
    // Made with the texts in place: it gives the stacking order and the windows to sample, while
    // the background comes from a second scene below.
    const DisplayScene scene = scenesOf(host, d, d.scale);
    const base::Rect& pictured = scene.below.frame;
    const auto inPicture = [&](const base::Rect& r) {
      return base::Rect{r.minX() - pictured.minX(), pictured.maxY() - r.maxY(), r.width(),
                        r.height()};
    };
    // What the display shows, back to front.
    std::vector<const ui::SceneItem*> items;
    // The lower scene's items first, so that a higher index means nearer the front; the covering
    // test below relies on it.
    for (const ui::ScreenScene* s : {&scene.below, &scene.above})
      for (const ui::SceneItem& item : s->items) items.push_back(&item);
    // Null for a window the system or another app draws.
    const auto window = [](const ui::SceneItem* item) -> const ui::Window* {
      const auto* w = std::get_if<const ui::Window*>(&item->content);
      return w ? *w : nullptr;
    };
    // Turns the panel's index within its scene into one in `items`: index 1 of the upper scene,
    // with 5 items in the lower one, becomes 6.
    const std::optional<std::size_t> quickLook =
        scene.quickLook ? std::optional(scene.quickLook->second +
                                        (scene.quickLook->first ? scene.below.items.size() : 0))
                        : std::nullopt;

    // What lies beneath every text and symbol: the display drawn without them.
    for (const ui::SceneItem* item : items)
      if (const ui::Window* w = window(item)) ui::setInkHidden(*w, true);
    // The scene is built anew because the Quick Look and colour panels fix at that moment whether
    // they draw their texts. The program's windows get their ink back right after, or later
    // pictures would lack it.
    const ui::Bitmap beneath = pictureOf(host, d, scenesOf(host, d, d.scale, true));
    for (const ui::SceneItem* item : items)
      if (const ui::Window* w = window(item)) ui::setInkHidden(*w, false);

    // Starts after the ink is shown again, so that the text of a window in front counts as
    // covering too.
    std::map<const ui::Window*, ui::Bitmap> drawn;
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::string kind;
      std::vector<ui::InkSample> samples;
      if (const ui::Window* w = window(items[i])) {
        kind = w->kind();
        samples = ui::inkSamples(*w, beneath, pictured);
      } else if (i == quickLook && scene.quickLookFace) {
        kind = "quickLook";
        // The face gives its texts relative to the panel's top left; this is where the panel
        // starts in the picture.
        const base::Rect at = inPicture(std::get<ui::ForeignWindow>(items[i]->content).frame);
        for (const auto& t : scene.quickLookFace->texts)
          if (auto s = ui::inkSample("Text", t.content, t.frame.offsetBy(at.minX(), at.minY()),
                                     t.color, beneath))
            samples.push_back(std::move(*s));
      }
      for (const ui::InkSample& s : samples) {
        const bool covered =
            std::any_of(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(),
                        [&](const ui::SceneItem* above) {
                          // The program's windows may be partly clear, so their pixels decide; a
                          // window drawn by the system or another app covers its whole frame.
                          if (const ui::Window* w = window(above))
                            return drawsOver(*w, s.frame, pictured, d.scale, drawn);
                          return inPicture(std::get<ui::ForeignWindow>(above->content).frame)
                              .intersects(s.frame);
                        });
        if (covered) continue;
        out.push_back(entry({{"display", d.id}, {"window", kind}}, s));
      }
    }
  }
  // What the program's views draw inside each menu shown, as the user last saw it.
  const auto& menus = host.mac().menuInk();
  for (std::size_t m = 0; m < menus.size(); ++m)
    for (const ui::InkSample& s : menus[m])
      out.push_back(entry({{"menu", m + 1}, {"window", "menu"}}, s));
  writeDump(path, out);
}

// Takes the fewest decimals, from one to three, that write the interval exactly, so the names of
// one run all have the same form: an interval of 0.25 gives "-0.25s", then "-0.50s"; an interval
// of 2 gives "-2.0s".
std::string snapshotSuffix(double every, std::int64_t count) {
  int decimals = 1;
  while (decimals < 3) {
    const double scaled = every * std::pow(10.0, decimals);
    // Compared with a tolerance, as the product is seldom exact in binary: 0.07 * 100 comes out
    // slightly above 7 and still has to pass as two decimals.
    if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) break;
    ++decimals;
  }
  return fmt::format("-{:.{}f}s", every * static_cast<double>(count), decimals);
}

}  // namespace strandle
