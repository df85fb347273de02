#pragma once
// Points, sizes and rectangles in points, as the window server and the screens
// report them. Two coordinate systems meet in this program: window frames have
// their origin at the top left of the main display with y growing down
// ("global display coordinates"), screen frames have theirs at the bottom left
// with y growing up ("screen coordinates"). `flipped` converts between them.

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace base {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

  // The null rectangle: what an intersection of disjoint rectangles gives.
  static Rect null() {
    const double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
  }
  bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
  bool isEmpty() const { return isNull() || size.width <= 0 || size.height <= 0; }

  double width() const { return std::abs(size.width); }
  double height() const { return std::abs(size.height); }
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double midX() const { return origin.x + size.width / 2; }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midY() const { return origin.y + size.height / 2; }
  Point mid() const { return {midX(), midY()}; }

  Rect standardized() const { return {minX(), minY(), width(), height()}; }

  // Half-open on the max edges, as on the Mac.
  bool contains(Point p) const {
    return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  bool contains(const Rect& r) const {
    return !isEmpty() && !r.isNull() && r.minX() >= minX() && r.maxX() <= maxX() &&
           r.minY() >= minY() && r.maxY() <= maxY();
  }
  Rect intersection(const Rect& r) const {
    if (isNull() || r.isNull()) return null();
    const double x0 = std::max(minX(), r.minX());
    const double y0 = std::max(minY(), r.minY());
    const double x1 = std::min(maxX(), r.maxX());
    const double y1 = std::min(maxY(), r.maxY());
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
  }
  bool intersects(const Rect& r) const {
    const Rect i = intersection(r);
    return !i.isNull() && i.size.width > 0 && i.size.height > 0;
  }
  Rect unionWith(const Rect& r) const {
    if (isNull()) return r;
    if (r.isNull()) return *this;
    const double x0 = std::min(minX(), r.minX());
    const double y0 = std::min(minY(), r.minY());
    return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
  }
  Rect insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect s = standardized();
    s.origin.x += dx;
    s.origin.y += dy;
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    if (s.size.width < 0 || s.size.height < 0) return null();
    return s;
  }
  Rect offsetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width, size.height};
  }
  // Smallest rectangle with integral coordinates that contains this one.
  Rect integral() const {
    if (isNull()) return *this;
    const double x0 = std::floor(minX()), y0 = std::floor(minY());
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
  }

  friend bool operator==(const Rect& a, const Rect& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a.origin == b.origin && a.size == b.size;
  }
};

// Converts between global display coordinates (top-left origin, y down) and
// screen coordinates (bottom-left origin, y up); `mainHeight` is the height of
// the main display. The conversion is its own inverse.
inline Rect flipped(const Rect& r, double mainHeight) {
  return {r.minX(), mainHeight - r.maxY(), r.width(), r.height()};
}
inline Point flipped(Point p, double mainHeight) {
  return {p.x, mainHeight - p.y};
}

inline std::ostream& operator<<(std::ostream& os, const Point& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Size& s) {
  return os << "(" << s.width << " x " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  if (r.isNull()) return os << "[null]";
  return os << "[" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", "
            << r.size.height << "]";
}

}  // namespace base
