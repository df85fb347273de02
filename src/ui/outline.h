#pragma once
// An outline of lines and cubic curves, handed to Cairo within what it can
// draw. Cairo keeps device coordinates as fixed-point numbers that wrap past
// about eight million pixels, and a path that reaches that far draws wrong or
// brings it down. An outline that stays within kReach device pixels of the
// clip goes to Cairo as it was given; a larger one is cut, in device space,
// to the box that reach draws around the clip. Only the clip's part of a
// shape ever shows, and every corner, line and shadow drawn near the clip
// lies inside that box, so what shows is the same.
//
// Build one with the path calls, then add it to a context's current path.
// Every piece is closed: a move begins the next one.

#include <cmath>
#include <vector>

#include "base/geometry.h"

typedef struct _cairo cairo_t;

namespace ui {

class Outline {
 public:
  // How far past the clip (device pixels) an outline reaches before it is cut.
  static constexpr double kReach = 65536;

  // Room for `steps` moves, lines and curves: an outline is built for each shape drawn.
  void reserve(std::size_t steps) { items_.reserve(steps); }
  void moveTo(base::Point p);
  void lineTo(base::Point p);
  void curveTo(base::Point c1, base::Point c2, base::Point p);

  // Adds the outline to the current path of `cr` (in its user space); an
  // outline holding a point that is not finite adds nothing.
  void addTo(cairo_t* cr) const;

  // The box, in the device space of `cr`, within which an outline goes to
  // Cairo as it is: the clip's extents grown by kReach.
  static base::Rect reachOf(cairo_t* cr);
  // Whether `rect` (user space) lies within that box.
  static bool isWithinReach(cairo_t* cr, const base::Rect& rect);

 private:
  enum class Step { move, line, curve };
  struct Item {
    Step step;
    base::Point c1, c2, to;
  };
  std::vector<Item> items_;
};

// Whether every number given is finite. A place, size or transform that is
// not cannot be drawn: Cairo stops drawing on a context given one.
template <typename... Number>
bool allFinite(Number... v) {
  return (std::isfinite(v) && ...);
}
inline bool isFiniteRect(const base::Rect& r) {
  return allFinite(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

// Adds a rectangle to the current path of `cr`, cut as an Outline is.
void addRect(cairo_t* cr, const base::Rect& rect);

}  // namespace ui
