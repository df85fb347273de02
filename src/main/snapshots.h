#pragma once
// Pictures of the simulated displays: each screen drawn by the ui renderer
// from its wallpaper, the other apps' on-screen windows (tinted with their
// app's colour), the system Dock's strip with its tiles, and the program's
// own windows, back to front, at the display's scale. The live window draws
// the same pictures.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/host_platform.h"
#include "sim/quick_look_face.h"
#include "ui/bitmap.h"
#include "ui/renderer.h"

namespace strandle {

// What one display shows, in drawing order: the scene below the system
// Dock (wallpaper, other apps' windows, the program's windows under the
// Dock's level), the Dock, the program's windows above it, then the picture
// of a drag in progress at the pointer.
struct DisplayScene {
  ui::ScreenScene below;
  ui::ScreenScene above;
  // Where the Quick Look panel lies among the items when it is shown (in
  // `above` or in `below`, and its index there) and what it draws.
  std::optional<std::pair<bool, std::size_t>> quickLook;
  std::shared_ptr<const sim::QuickLookFace> quickLookFace;
  // Whether the picture of a drag in progress is drawn over it all (not
  // under the ink's texts: what lies beneath them is the program's).
  bool showsDragPicture = true;
};

// The display's scene at `scale` pixels per point; nothing for an unknown display.
std::optional<DisplayScene> sceneOfDisplay(const HostPlatform& host, std::uint32_t display,
                                           double scale);
// Paints the scene into `cr`, in device pixels with the display's top left at
// the origin. A clip on `cr` limits the work to the part it keeps.
void paintDisplay(cairo_t* cr, const HostPlatform& host, const sim::DisplayState& display,
                  const DisplayScene& scene);
// Paints the part `area` of the display (points, y down, from its top left)
// again into `cr`, whose device space holds the display's top left at
// `origin` (whole pixels): the pixels it covers are cleared and drawn anew,
// the others kept. Returns those pixels, in device space; nothing when the
// area lies outside `bounds` (the pixels of the surface).
std::optional<base::Rect> paintDamage(cairo_t* cr, const HostPlatform& host,
                                      const sim::DisplayState& display, const DisplayScene& scene,
                                      base::Point origin, const base::Rect& area,
                                      const base::Rect& bounds);
// Where the system Dock draws on the display (points, y down, from its top
// left); nothing when it reserves no strip there.
std::optional<base::Rect> dockArea(const sim::SimulatedMac& mac, const sim::DisplayState& display);

// A key of how the system Dock draws on the display: it changes whenever the
// Dock would draw differently there.
std::uint64_t dockLook(const sim::SimulatedMac& mac, const sim::DisplayState& display);

// One display at `scale` pixels per point; an empty bitmap for an unknown display.
ui::Bitmap renderDisplay(const HostPlatform& host, std::uint32_t display, double scale);

// Writes "display-<id><suffix>.png" for every display into `folder` (and,
// without a suffix, "menu-<n>.png" for every menu and "alert-<n>.png" for
// every alert shown) and returns the paths written. Throws OutputError when a file cannot be
// written.
std::vector<std::string> writeSnapshots(const HostPlatform& host, const std::string& folder,
                                        const std::string& suffix = "");

// Writes to `path` (JSON) every text and symbol the program's windows (and
// the Quick Look panel the system shows for it) show on each display, with
// its colour, the mean colour beneath it and their contrast ratio
// (ui/ink.h); what a window above covers is left out, but not a window that
// draws nothing there (clear, or faded out entirely). Then what the
// program's views drew inside each menu shown, as the user last saw it.
// Throws OutputError when the file cannot be written.
void writeInk(const HostPlatform& host, const std::string& path);

// "-<t>s" for the `count`th set taken every `every` seconds: t = count ×
// every with as many decimals as `every` needs, one to three, so that the
// names of an interval of 0.1 s or more stay distinct.
std::string snapshotSuffix(double every, std::int64_t count);

}  // namespace strandle
