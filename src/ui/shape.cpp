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

namespace ui {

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

void setPaint(cairo_t* cr, const Paint& paint, const base::Rect& bounds) {
  if (const Color* c = std::get_if<Color>(&paint)) {
    cairo_set_source_rgba(cr, c->r, c->g, c->b, c->a);
  } else if (const auto* lg = std::get_if<LinearGradient>(&paint)) {
    const base::Point a = lg->start.in(bounds), b = lg->end.in(bounds);
    cairo_pattern_t* p = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
    addStops(p, lg->stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  } else if (const auto* rg = std::get_if<RadialGradient>(&paint)) {
    const base::Point c = rg->center.in(bounds);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(c.x, c.y, rg->startRadius, c.x, c.y, rg->endRadius);
    addStops(p, rg->stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  }
}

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

// Cairo holds coordinates as fixed-point numbers that wrap past about eight
// million device pixels. An outline reaching further than this past the
// clip is cut this far outside it, beyond every corner, line and shadow
// drawn there: as the window clips it, only the clip's part ever shows.
constexpr double kCutMargin = 65536;  // device pixels

// `rect` cut to the clip of `cr` and the margin around it, when its corners
// of `run` (user space) stay clear of the clip either way; none when it
// lies wholly outside that.
std::optional<base::Rect> cutToClip(cairo_t* cr, const base::Rect& rect, double run) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  double mx = kCutMargin, my = kCutMargin;
  cairo_device_to_user_distance(cr, &mx, &my);
  const double m = std::max(std::abs(mx), std::abs(my));
  x0 -= m, y0 -= m, x1 += m, y1 += m;
  if (rect.minX() >= x0 && rect.maxX() <= x1 && rect.minY() >= y0 && rect.maxY() <= y1) return rect;
  if (rect.maxX() < x0 || rect.minX() > x1 || rect.maxY() < y0 || rect.minY() > y1)
    return std::nullopt;
  // A corner running further than half the margin could reach the clip
  // from where it would be cut: such an outline is drawn whole.
  if (2 * run > m) return rect;
  const double left = std::max(rect.minX(), x0), top = std::max(rect.minY(), y0);
  return base::Rect{left, top, std::min(rect.maxX(), x1) - left, std::min(rect.maxY(), y1) - top};
}

}  // namespace

void addRoundedRect(cairo_t* cr, const base::Rect& whole, double radius, CornerCurve curve) {
  const double wholeR = std::clamp(radius, 0.0, std::min(whole.width(), whole.height()) / 2);
  const std::optional<base::Rect> cut = cutToClip(cr, whole, 1.528 * wholeR);
  if (!cut) return;
  const base::Rect& rect = *cut;
  const double x = rect.minX(), y = rect.minY(), w = rect.width(), h = rect.height();
  const double maxR = std::min(w, h) / 2;
  double r = std::clamp(radius, 0.0, maxR);
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Each corner takes `run` of both edges; its control points sit `c` from
  // the corner. A circular quarter has run r and c = 0.4477 r. A continuous
  // corner runs 1.528 r into the edges with its apex where the circle's is
  // (c = 0.2717 r), and falls back towards the circle where the run is cut.
  double run = r, c = 0.4477 * r;
  if (curve == CornerCurve::continuous) {
    run = std::min(r * 1.528, maxR);
    const double t = std::clamp((run - r) / (r * 0.528), 0.0, 1.0);
    c = r * (0.4477 + (0.2717 - 0.4477) * t);
  }
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x + run, y);
  cairo_line_to(cr, x + w - run, y);
  cairo_curve_to(cr, x + w - c, y, x + w, y + c, x + w, y + run);
  cairo_line_to(cr, x + w, y + h - run);
  cairo_curve_to(cr, x + w, y + h - c, x + w - c, y + h, x + w - run, y + h);
  cairo_line_to(cr, x + run, y + h);
  cairo_curve_to(cr, x + c, y + h, x, y + h - c, x, y + h - run);
  cairo_line_to(cr, x, y + run);
  cairo_curve_to(cr, x, y + c, x + c, y, x + run, y);
  cairo_close_path(cr);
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
      addRoundedRect(cr, rect, std::min(rect.width(), rect.height()) / 2, CornerCurve::circular);
      break;
    case Kind::circle: {
      // Round outlines are drawn whole, or not at all far outside the clip.
      if (!cutToClip(cr, rect, std::numeric_limits<double>::infinity())) break;
      const double r = std::min(rect.width(), rect.height()) / 2;
      cairo_new_sub_path(cr);
      cairo_arc(cr, rect.midX(), rect.midY(), r, 0, 2 * std::numbers::pi);
      cairo_close_path(cr);
      break;
    }
    case Kind::ellipse:
      if (!cutToClip(cr, rect, std::numeric_limits<double>::infinity())) break;
      cairo_save(cr);
      cairo_translate(cr, rect.midX(), rect.midY());
      cairo_scale(cr, std::max(rect.width() / 2, 1e-6), std::max(rect.height() / 2, 1e-6));
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
      cairo_close_path(cr);
      cairo_restore(cr);
      break;
  }
}

bool Shape::contains(const base::Rect& rect, base::Point p) const {
  if (!rect.contains(p)) return false;
  auto insideCorner = [&](double r) {
    const double dx = std::max({rect.minX() + r - p.x, p.x - (rect.maxX() - r), 0.0});
    const double dy = std::max({rect.minY() + r - p.y, p.y - (rect.maxY() - r), 0.0});
    return dx * dx + dy * dy <= r * r;
  };
  switch (kind) {
    case Kind::rectangle:
      return true;
    case Kind::roundedRectangle:
      return insideCorner(std::min(cornerRadius, std::min(rect.width(), rect.height()) / 2));
    case Kind::capsule:
      return insideCorner(std::min(rect.width(), rect.height()) / 2);
    case Kind::circle: {
      const double r = std::min(rect.width(), rect.height()) / 2;
      const double dx = p.x - rect.midX(), dy = p.y - rect.midY();
      return dx * dx + dy * dy <= r * r;
    }
    case Kind::ellipse: {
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
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& d = path->data[i];
    if (d.header.type == CAIRO_PATH_MOVE_TO) {
      start = last = base::Point{path->data[i + 1].point.x, path->data[i + 1].point.y};
    } else if (d.header.type == CAIRO_PATH_LINE_TO) {
      const base::Point p{path->data[i + 1].point.x, path->data[i + 1].point.y};
      segments.emplace_back(last, p);
      last = p;
    } else if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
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
    if (next >= begin && at <= end && length > 0) {
      const auto point = [&](double s) {
        const double t = std::clamp((s - at) / length, 0.0, 1.0);
        return base::Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      };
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
