#pragma once
// The picture the live window shows: the simulated displays side by side as
// they stand in global coordinates, scaled to fit the window's largest size,
// on the window's own dark ground. It keeps what it drew and draws again
// only the parts of the displays it is given; the window sends the pixels
// drawn on to the screen. Kept apart from the window so that the benches
// draw exactly what the window draws. Owned by the live window (or a bench),
// on the main thread.

#include <cairo.h>

#include <memory>
#include <vector>

#include "base/geometry.h"
#include "main/host_platform.h"
#include "main/live_damage.h"

namespace strandle {

class LiveCanvas {
 public:
  // The window's largest size, in pixels.
  static constexpr int kMaxWidth = 1600;
  static constexpr int kMaxHeight = 900;

  // Lays out the displays of the Mac (call again when they change); true
  // when the layout changed: the picture is then all ground, to be drawn
  // whole again.
  bool attach(const HostPlatform& host);
  // Draws these parts of the displays again; returns the pixels drawn, in
  // the picture's space.
  std::vector<base::Rect> draw(const HostPlatform& host,
                               const std::vector<LiveDamage::Damage>& damage);

  // The picture as drawn last (flushed); null before the first layout.
  cairo_surface_t* surface() const { return canvas_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  double scale() const { return scale_; }
  // The picture's pixel (x, y) in screen points (y up).
  base::Point toScreen(double x, double y) const {
    return {bounds_.minX() + x / scale_, bounds_.maxY() - y / scale_};
  }

 private:
  struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> canvas_;
  base::Rect bounds_;  // every display, in screen points
  double scale_ = 1;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace strandle
