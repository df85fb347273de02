/*
 * Turns shapes into Cairo paths and paints into Cairo sources; filling or stroking is left to the
 * caller. Shape::addPath sends the rectangular kinds through addRoundedRect and the round ones
 * through addEllipse, and addTrimmedPath measures the flattened result of addPath except for
 * circles and ellipses, which it draws as arcs. Shape::contains answers hit tests by arithmetic
 * alone, without a Cairo context, so a change to a kind's geometry has to be made there as well.
 */
#include "ui/shape.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/outline.h"

namespace ui {

// Three colours land at 0, 0.5 and 1. A single colour gets 0, which avoids dividing zero by zero,
// and an empty list gives no stops.
std::vector<GradientStop> evenStops(const std::vector<Color>& colors) {
  std::vector<GradientStop> stops;
  for (std::size_t i = 0; i < colors.size(); ++i)
    stops.push_back({colors[i], colors.size() > 1 ? double(i) / (colors.size() - 1) : 0.0});
  return stops;
}

namespace {
void addStops(cairo_pattern_t* p, const std::vector<GradientStop>& stops) {
  for (const auto& s : stops)
    cairo_pattern_add_color_stop_rgba(p, s.location, s.color.r, s.color.g, s.color.b, s.color.a);
}
}  // namespace

// Cairo fixes a pattern to the user space in force when it is set as the source, so set the paint
// under the same transform that `bounds` is given in.
void setPaint(cairo_t* cr, const Paint& paint, const base::Rect& bounds) {
  if (const Color* c = std::get_if<Color>(&paint)) {
    cairo_set_source_rgba(cr, c->r, c->g, c->b, c->a);
  } else if (const auto* lg = std::get_if<LinearGradient>(&paint)) {
    const base::Point a = lg->start.in(bounds), b = lg->end.in(bounds);
    cairo_pattern_t* p = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
    addStops(p, lg->stops);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern; this drops only ours.
    cairo_pattern_destroy(p);
  } else if (const auto* rg = std::get_if<RadialGradient>(&paint)) {
    // Only the centre is a unit point. The radii are lengths in user space and do not grow with
    // `bounds`.
    const base::Point c = rg->center.in(bounds);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(c.x, c.y, rg->startRadius, c.x, c.y, rg->endRadius);
    addStops(p, rg->stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  }
}

// Leaves out the stops' locations and the gradient's placement, so different gradients can give
// the same text: fit for dumps, not for a key.
std::string describe(const Paint& paint) {
  auto stops = [](const std::vector<GradientStop>& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (i) out += ",";
      out += s[i].color.hexString();
    }
    return out;
  };
  if (const Color* c = std::get_if<Color>(&paint)) return c->hexString();
  if (const auto* lg = std::get_if<LinearGradient>(&paint))
    return "linear(" + stops(lg->stops) + ")";
  return "radial(" + stops(std::get<RadialGradient>(paint).stops) + ")";
}

namespace {

// Quarter ellipses as cubic curves: the control points lie this far along
// the tangents, in radii.
constexpr double kQuarterArc = 0.5522847498307936;

// An ellipse in `rect` through Cairo's arcs, when it lies within reach of
// the clip; else as four curves, cut as any outline is.
void addEllipse(cairo_t* cr, const base::Rect& rect, bool isCircle) {
  // A circle takes the shorter side and stays centred: in a 40 by 20 rectangle its radius is 10.
  const double rx = isCircle ? std::min(rect.width(), rect.height()) / 2 : rect.width() / 2;
  const double ry = isCircle ? rx : rect.height() / 2;
  const double cx = rect.midX(), cy = rect.midY();
  const bool within = Outline::isWithinReach(cr, {cx - rx, cy - ry, 2 * rx, 2 * ry});
  if (within && isCircle) {
    // Without a new subpath, cairo_arc would draw a line from the current point to the start of
    // the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, rx, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    return;
  }
  if (within) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A scale of zero cannot be inverted and would put the context into an error state, so a flat
    // ellipse keeps a tiny radius.
    cairo_scale(cr, std::max(rx, 1e-6), std::max(ry, 1e-6));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    // The points were transformed as they were added, so the path keeps its form while a later
    // stroke is not stretched by the scale.
    cairo_restore(cr);
    return;
  }
  const double kx = kQuarterArc * rx, ky = kQuarterArc * ry;
  Outline outline;
  outline.reserve(5);
  // Starts at the rightmost point and runs the same way round as the arcs above. With rx = 10 the
  // control points lie about 5.52 from the axis.
  outline.moveTo({cx + rx, cy});
  outline.curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
  outline.curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
  outline.curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
  outline.curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
  outline.addTo(cr);
}

}  // namespace

void addRoundedRect(cairo_t* cr, const base::Rect& rect, double radius, CornerCurve curve) {
  const double x = rect.minX(), y = rect.minY(), w = rect.width(), h = rect.height();
  // Corners on the same side may meet but not overlap, so no radius exceeds half the shorter side.
  const double maxR = std::min(w, h) / 2;
  const double r = std::clamp(radius, 0.0, maxR);
  // Written as a negation so that a radius that is not a number also ends up as a plain rectangle.
  if (!(r > 0)) {
    addRect(cr, rect);
    return;
  }
  // Each corner takes `run` of both edges; its control points sit `c` from
  // the corner. A circular quarter has run r and c = 0.4477 r. A continuous
  // corner runs 1.528 r into the edges with its apex where the circle's is
  // (c = 0.2717 r), and falls back towards the circle where the run is cut.
  double run = r, c = 0.4477 * r;
  // For r = 10 in 100 by 40, run is 15.28, t is 1 and c is 2.717. In 100 by 24 the run is cut to
  // 12, t is about 0.38 and c about 3.81. When r is already half the shorter side, t is 0 and the
  // corner is circular.
  if (curve == CornerCurve::continuous) {
    run = std::min(r * 1.528, maxR);
    const double t = std::clamp((run - r) / (r * 0.528), 0.0, 1.0);
    c = r * (0.4477 + (0.2717 - 0.4477) * t);
  }
  Outline outline;
  outline.reserve(9);
  outline.moveTo({x + run, y});
  outline.lineTo({x + w - run, y});
  outline.curveTo({x + w - c, y}, {x + w, y + c}, {x + w, y + run});
  outline.lineTo({x + w, y + h - run});
  outline.curveTo({x + w, y + h - c}, {x + w - c, y + h}, {x + w - run, y + h});
  outline.lineTo({x + run, y + h});
  outline.curveTo({x + c, y + h}, {x, y + h - c}, {x, y + h - run});
  outline.lineTo({x, y + run});
  outline.curveTo({x, y + c}, {x + c, y}, {x + run, y});
  outline.addTo(cr);
}

void Shape::addPath(cairo_t* cr, const base::Rect& rect) const {
  switch (kind) {
    case Kind::rectangle:
      addRoundedRect(cr, rect, 0, curve);
      break;
    case Kind::roundedRectangle:
      addRoundedRect(cr, rect, cornerRadius, curve);
      break;
    case Kind::capsule:
      // The curve makes no difference to a capsule: its radius is the largest allowed, where a
      // continuous corner has no room left and comes out circular too.
      addRoundedRect(cr, rect, std::min(rect.width(), rect.height()) / 2, CornerCurve::circular);
      break;
    case Kind::circle:
      addEllipse(cr, rect, true);
      break;
    case Kind::ellipse:
      addEllipse(cr, rect, false);
      break;
  }
}

bool Shape::contains(const base::Rect& rect, base::Point p) const {
  if (!rect.contains(p)) return false;
  // Measures how far the point lies beyond the rectangle inset by r; both distances are above zero
  // only in a corner. With r = 10 in a 100 by 40 rectangle at the origin, (2, 3) gives 8 and 7,
  // and 113 > 100 is outside; (2, 20) gives 8 and 0 and is inside.
  auto insideCorner = [&](double r) {
    const double dx = std::max({rect.minX() + r - p.x, p.x - (rect.maxX() - r), 0.0});
    const double dy = std::max({rect.minY() + r - p.y, p.y - (rect.maxY() - r), 0.0});
    return dx * dx + dy * dy <= r * r;
  };
  switch (kind) {
    case Kind::rectangle:
      return true;
    case Kind::roundedRectangle:
      // Cuts the radius to half the shorter side, as addRoundedRect does.
      return insideCorner(std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2));
    case Kind::capsule:
      return insideCorner(std::min(rect.width(), rect.height()) / 2);
    case Kind::circle: {
      const double r = std::min(rect.width(), rect.height()) / 2;
      const double dx = p.x - rect.midX(), dy = p.y - rect.midY();
      return dx * dx + dy * dy <= r * r;
    }
    case Kind::ellipse: {
      // Scales both axes to a unit circle, so one comparison serves any proportions.
      const double dx = (p.x - rect.midX()) / (rect.width() / 2);
      const double dy = (p.y - rect.midY()) / (rect.height() / 2);
      return dx * dx + dy * dy <= 1;
    }
  }
  return true;
}

const char* Shape::name() const {
  switch (kind) {
    case Kind::rectangle:
      return "Rectangle";
    case Kind::roundedRectangle:
      return "RoundedRectangle";
    case Kind::capsule:
      return "Capsule";
    case Kind::circle:
      return "Circle";
    case Kind::ellipse:
      return "Ellipse";
  }
  return "Shape";
}

void addTrimmedPath(cairo_t* cr, const Shape& shape, const base::Rect& rect, double from,
                    double to) {
  from = std::clamp(from, 0.0, 1.0);
  to = std::clamp(to, 0.0, 1.0);
  // An empty or reversed range adds nothing; it does not wrap round past the start.
  if (to <= from) return;
  if (shape.kind == Shape::Kind::circle || shape.kind == Shape::Kind::ellipse) {
    // An exact arc; the outline starts at the rightmost point, clockwise.
    const double rx = shape.kind == Shape::Kind::circle ? std::min(rect.width(), rect.height()) / 2
                                                        : rect.width() / 2;
    const double ry = shape.kind == Shape::Kind::circle ? rx : std::max(rect.height() / 2, 1e-6);
    cairo_save(cr);
    cairo_translate(cr, rect.midX(), rect.midY());
    cairo_scale(cr, std::max(rx, 1e-6), ry);
    cairo_new_sub_path(cr);
    // From 0.25 to 0.5 runs from the bottom to the leftmost point with y pointing down. The arc is
    // not closed, so a stroke shows two ends.
    cairo_arc(cr, 0, 0, 1, from * 2 * std::numbers::pi, to * 2 * std::numbers::pi);
    cairo_restore(cr);
    return;
  }
  // Any other outline: walked along its flattened segments.
  cairo_save(cr);
  cairo_new_path(cr);
  shape.addPath(cr, rect);
  cairo_path_t* path = cairo_copy_path_flat(cr);
  cairo_restore(cr);
  std::vector<std::pair<base::Point, base::Point>> segments;
  base::Point start{}, last{};
  // Each element is a header followed by its points, and the header's length counts itself, so the
  // first point is at i + 1.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& d = path->data[i];
    if (d.header.type == CAIRO_PATH_MOVE_TO) {
      start = last = base::Point{path->data[i + 1].point.x, path->data[i + 1].point.y};
    } else if (d.header.type == CAIRO_PATH_LINE_TO) {
      const base::Point p{path->data[i + 1].point.x, path->data[i + 1].point.y};
      segments.emplace_back(last, p);
      last = p;
    } else if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
      // The closing edge becomes a segment of its own, so it counts towards the length.
      segments.emplace_back(last, start);
      last = start;
    }
  }
  cairo_path_destroy(path);
  double total = 0;
  for (const auto& [a, b] : segments) total += std::hypot(b.x - a.x, b.y - a.y);
  const double begin = from * total, end = to * total;
  double at = 0;
  bool started = false;
  for (const auto& [a, b] : segments) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double next = at + length;
    // Takes the segments that touch the range from begin to end. Those without length are passed
    // over, as `point` divides by it.
    if (next >= begin && at <= end && length > 0) {
      const auto point = [&](double s) {
        const double t = std::clamp((s - at) / length, 0.0, 1.0);
        return base::Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      };
      // For a range of 70 to 140, a segment covering 0 to 100 sets the start at 70 and draws to
      // 100; the next, covering 100 to 140, is drawn whole.
      if (!started) {
        const base::Point p = point(begin);
        cairo_move_to(cr, p.x, p.y);
        started = true;
      }
      const base::Point q = point(std::min(end, next));
      cairo_line_to(cr, q.x, q.y);
    }
    at = next;
    if (at > end) break;
  }
}

}  // namespace ui
