#pragma once
// Compositing helpers of the renderer: draws a piece of a picture into an
// offscreen group no larger than its bounds, then puts it down with an
// opacity, a Gaussian blur and a drop shadow. Both the layer renderer and the
// declarative views use it.

#include <algorithm>
#include <functional>
#include <optional>

#include "base/geometry.h"
#include "ui/color.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {

// The largest blur radius the renderer draws, in points: the side of the
// largest screen. Past it what lies behind only repeats its edges, so a
// blur asked of any larger radius is drawn with this one.
inline constexpr double kLargestBlurRadius = 16384;
// `radius` as the renderer blurs by it: held to kLargestBlurRadius; none
// (0) for what is not a positive number.
inline double heldBlurRadius(double radius) {
  return radius > 0 ? std::min(radius, kLargestBlurRadius) : 0;
}

// Device-space box of a user rectangle under the current matrix.
base::Rect deviceBox(cairo_t* cr, const base::Rect& r);
// The clip's extents in device space, read there: read in a user space far
// from the device's (a view placed many screens away), they would lose
// their digits on the way back.
base::Rect deviceClipBox(cairo_t* cr);

struct DropShadow {
  Color color = Color::black().opacity(0.33);
  double radius = 3;
  base::Size offset{};  // in the user space of the drawing (y down in views)
  friend bool operator==(const DropShadow&, const DropShadow&) = default;
};

struct Composite {
  double opacity = 1;
  double blurRadius = 0;
  std::optional<DropShadow> shadow{};
  bool isPlain() const { return opacity >= 1 && blurRadius <= 0 && !shadow; }
};

// Runs `draw` (which paints inside `bounds`, in the current user space) and
// composites the result with `effects`.
void drawComposited(cairo_t* cr, const base::Rect& bounds, const Composite& effects,
                    const std::function<void()>& draw);

// Blurs an image surface in place (three box passes approximating a
// Gaussian of standard deviation `sigma` pixels).
void blurImageSurface(cairo_surface_t* surface, double sigma);
// How many pixels away that blur carries a pixel's colour, each way.
int blurReach(double sigma);

}  // namespace ui
