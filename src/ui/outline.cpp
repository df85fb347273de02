#include "ui/outline.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "ui/canvas.h"

namespace ui {

namespace {

using base::Point;

// One edge of a closed piece, from where the edge before it ends.
struct Edge {
  bool isCurve = false;
  Point c1, c2, to;
};

bool isFinite(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool holds(const base::Rect& box, Point p) {
  return p.x >= box.minX() && p.x <= box.maxX() && p.y >= box.minY() && p.y <= box.maxY();
}

// Halfway, without the sum overflowing.
Point halfway(Point a, Point b) {
  return {a.x * 0.5 + b.x * 0.5, a.y * 0.5 + b.y * 0.5};
}

// The curve from `from` as edges the cut can take: the parts of it inside
// `box` stay curves; a part wholly beyond one side of the box, or one small
// enough to lie within a quarter of the reach of the box's edge, becomes its
// chord, which cuts the box as the curve does or lies as far from the clip.
// A part between those is halved until it is one or the other.
void refine(Point from, const Edge& curve, const base::Rect& box, std::vector<Edge>& out) {
  struct Piece {
    Point p0, p1, p2, p3;
    int depth = 0;
  };
  // Each halving halves the extent: doubles span fewer than 2100 halvings.
  constexpr int kDeepest = 2100;
  constexpr double kSmall = Outline::kReach / 4;
  std::vector<Piece> pieces{{from, curve.c1, curve.c2, curve.to, 0}};
  while (!pieces.empty()) {
    const Piece c = pieces.back();
    pieces.pop_back();
    const double x0 = std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
    const double x1 = std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
    const double y0 = std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
    const double y1 = std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
    if (x0 >= box.minX() && x1 <= box.maxX() && y0 >= box.minY() && y1 <= box.maxY()) {
      out.push_back({true, c.p1, c.p2, c.p3});
      continue;
    }
    const bool beyondOneSide =
        x1 < box.minX() || x0 > box.maxX() || y1 < box.minY() || y0 > box.maxY();
    const bool small = x1 - x0 < kSmall && y1 - y0 < kSmall;
    if (beyondOneSide || small || c.depth >= kDeepest) {
      out.push_back({false, {}, {}, c.p3});
      continue;
    }
    const Point a = halfway(c.p0, c.p1), b = halfway(c.p1, c.p2), d = halfway(c.p2, c.p3);
    const Point ab = halfway(a, b), bd = halfway(b, d), m = halfway(ab, bd);
    pieces.push_back({m, bd, d, c.p3, c.depth + 1});
    pieces.push_back({c.p0, a, ab, m, c.depth + 1});
  }
}

// The part of the closed piece `edges` (beginning where its last edge ends)
// inside `box`, one side of the box at a time. Its curves lie inside the
// box; a line that crosses a side is cut where it does.
std::vector<Edge> cutToBox(std::vector<Edge> edges, const base::Rect& box) {
  for (int side = 0; side < 4 && !edges.empty(); ++side) {
    const double edge = side == 0   ? box.minX()
                        : side == 1 ? box.maxX()
                        : side == 2 ? box.minY()
                                    : box.maxY();
    const auto inside = [&](Point p) {
      switch (side) {
        case 0:
          return p.x >= edge;
        case 1:
          return p.x <= edge;
        case 2:
          return p.y >= edge;
        default:
          return p.y <= edge;
      }
    };
    const auto crossing = [&](Point a, Point b) -> Point {
      if (side < 2) return {edge, a.y + (b.y - a.y) * ((edge - a.x) / (b.x - a.x))};
      return {a.x + (b.x - a.x) * ((edge - a.y) / (b.y - a.y)), edge};
    };
    std::vector<Edge> kept;
    Point from = edges.back().to;
    for (const Edge& e : edges) {
      const bool fromInside = inside(from), toInside = inside(e.to);
      if (fromInside && toInside) {
        kept.push_back(e);
      } else if (fromInside) {
        kept.push_back({false, {}, {}, crossing(from, e.to)});
      } else if (toInside) {
        kept.push_back({false, {}, {}, crossing(from, e.to)});
        kept.push_back(e);
      }
      from = e.to;
    }
    edges = std::move(kept);
  }
  return edges;
}

}  // namespace

void Outline::moveTo(base::Point p) {
  items_.push_back({Step::move, {}, {}, p});
}

void Outline::lineTo(base::Point p) {
  items_.push_back({Step::line, {}, {}, p});
}

void Outline::curveTo(base::Point c1, base::Point c2, base::Point p) {
  items_.push_back({Step::curve, c1, c2, p});
}

base::Rect Outline::reachOf(cairo_t* cr) {
  return deviceClipBox(cr).insetBy(-kReach, -kReach);
}

void Outline::addTo(cairo_t* cr) const {
  if (items_.empty()) return;
  const base::Rect box = reachOf(cr);
  // Item `item` in device space; none where a point of it is not finite there.
  const auto inDevice = [cr](Item item) -> std::optional<Item> {
    for (Point* p : {&item.c1, &item.c2, &item.to}) {
      if (!isFinite(*p)) return std::nullopt;
      cairo_user_to_device(cr, &p->x, &p->y);
      if (!isFinite(*p)) return std::nullopt;
    }
    return item;
  };
  // Whether the whole outline lies within reach: the usual case, given to
  // Cairo as it is, with nothing copied.
  bool within = true;
  for (const Item& item : items_) {
    const auto d = inDevice(item);
    if (!d) return;
    within = within && holds(box, d->to) &&
             (d->step != Step::curve || (holds(box, d->c1) && holds(box, d->c2)));
  }
  if (within) {
    for (const Item& item : items_) {
      switch (item.step) {
        case Step::move:
          if (&item != &items_.front()) cairo_close_path(cr);
          cairo_move_to(cr, item.to.x, item.to.y);
          break;
        case Step::line:
          cairo_line_to(cr, item.to.x, item.to.y);
          break;
        case Step::curve:
          cairo_curve_to(cr, item.c1.x, item.c1.y, item.c2.x, item.c2.y, item.to.x, item.to.y);
          break;
      }
    }
    cairo_close_path(cr);
    return;
  }
  // Each closed piece cut to the box in device space, and added as it is there.
  std::vector<Item> device;
  device.reserve(items_.size());
  for (const Item& item : items_) device.push_back(*inDevice(item));
  cairo_save(cr);
  cairo_identity_matrix(cr);
  for (std::size_t first = 0; first < device.size();) {
    std::size_t end = first + 1;
    while (end < device.size() && device[end].step != Step::move) ++end;
    std::vector<Edge> edges;
    Point at = device[first].to;
    for (std::size_t i = first + 1; i < end; ++i) {
      const Item& item = device[i];
      if (item.step == Step::curve)
        refine(at, {true, item.c1, item.c2, item.to}, box, edges);
      else
        edges.push_back({false, {}, {}, item.to});
      at = item.to;
    }
    // Closed back to where the piece began.
    if (!edges.empty() && edges.back().to != device[first].to)
      edges.push_back({false, {}, {}, device[first].to});
    edges = cutToBox(std::move(edges), box);
    const bool finite = std::all_of(edges.begin(), edges.end(), [](const Edge& e) {
      return isFinite(e.to) && (!e.isCurve || (isFinite(e.c1) && isFinite(e.c2)));
    });
    if (edges.size() >= 2 && finite) {
      cairo_move_to(cr, edges.back().to.x, edges.back().to.y);
      for (const Edge& e : edges) {
        if (e.isCurve)
          cairo_curve_to(cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.to.x, e.to.y);
        else
          cairo_line_to(cr, e.to.x, e.to.y);
      }
      cairo_close_path(cr);
    }
    first = end;
  }
  cairo_restore(cr);
}

bool Outline::isWithinReach(cairo_t* cr, const base::Rect& rect) {
  if (rect.isNull() || !std::isfinite(rect.width()) || !std::isfinite(rect.height())) return false;
  const base::Rect box = reachOf(cr);
  const double xs[2] = {rect.minX(), rect.maxX()}, ys[2] = {rect.minY(), rect.maxY()};
  for (const double x : xs)
    for (const double y : ys) {
      Point p{x, y};
      cairo_user_to_device(cr, &p.x, &p.y);
      if (!holds(box, p)) return false;
    }
  return true;
}

void addRect(cairo_t* cr, const base::Rect& rect) {
  const double x = rect.minX(), y = rect.minY(), w = rect.width(), h = rect.height();
  if (Outline::isWithinReach(cr, rect)) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  Outline outline;
  outline.reserve(4);
  outline.moveTo({x, y});
  outline.lineTo({x + w, y});
  outline.lineTo({x + w, y + h});
  outline.lineTo({x, y + h});
  outline.addTo(cr);
}

}  // namespace ui
