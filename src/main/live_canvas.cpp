/*
 * Lays the displays out on one cairo surface and repaints damaged areas of it. The layout step
 * works out the displays' common bounds and scale, and drawing uses both to place each display, so
 * nothing is painted until a layout has succeeded.
 */
#include "main/live_canvas.h"

#include <algorithm>
#include <cmath>

#include "main/snapshots.h"

namespace strandle {

bool LiveCanvas::attach(const HostPlatform& host) {
  // The displays side by side, as they stand in global coordinates.
  base::Rect all;
  bool first = true;
  for (const auto& d : host.mac().displays()) {
    const base::Rect f = base::flipped(d.frame, host.mac().mainHeight());
    all = first ? f : all.unionWith(f);
    first = false;
  }
  if (first || all.isEmpty()) return false;
  // The cap of 1.0 means displays are shrunk but not enlarged. Two 1920x1080 displays side by side
  // span 3840x1080: the width allows 0.417, the height 0.833, so the smaller wins and the picture
  // is 1600x450.
  const double scale = std::min({1.0, kMaxWidth / all.width(), kMaxHeight / all.height()});
  if (all == bounds_ && scale == scale_ && canvas_) return false;
  const int w = std::max(1, static_cast<int>(std::lround(all.width() * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(all.height() * scale)));
  bounds_ = all;
  scale_ = scale;
  width_ = w;
  height_ = h;
  canvas_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  // Between the displays: the window's own dark ground.
  cairo_t* cr = cairo_create(canvas_.get());
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(canvas_.get());
  return true;
}

std::vector<base::Rect> LiveCanvas::draw(const HostPlatform& host,
                                         const std::vector<LiveDamage::Damage>& damage) {
  std::vector<base::Rect> drawn;
  if (!canvas_) return drawn;
  const auto& mac = host.mac();
  const base::Rect bounds{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
  for (const auto& change : damage) {
    const auto display =
        std::find_if(mac.displays().begin(), mac.displays().end(),
                     [&](const sim::DisplayState& d) { return d.id == change.display; });
    // Damage may name a display that is no longer there; it is skipped.
    if (display == mac.displays().end()) continue;
    // Drawn at the window's own scale, so text stays sharp.
    const auto scene = sceneOfDisplay(host, display->id, scale_);
    if (!scene) continue;
    const base::Rect f = base::flipped(display->frame, mac.mainHeight());
    // Screen y runs up and surface y down, so the top edge is measured from the top of the bounds.
    // In the 3840x1080 example the right display starts at (800, 0). Rounding puts each display on
    // a whole pixel.
    const base::Point origin{std::round((f.minX() - bounds_.minX()) * scale_),
                             std::round((bounds_.maxY() - f.maxY()) * scale_)};
    cairo_t* cr = cairo_create(canvas_.get());
    const auto painted = paintDamage(cr, host, *display, *scene, origin, change.area, bounds);
    cairo_destroy(cr);
    if (painted) drawn.push_back(*painted);
  }
  cairo_surface_flush(canvas_.get());
  return drawn;
}

}  // namespace strandle
