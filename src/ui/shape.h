#pragma once
// Shapes and paints, shared by the declarative views and the layer renderer:
// rectangles, rounded rectangles with circular or continuous corners,
// capsules, circles and ellipses; fills of one colour or of a linear or radial
// gradient placed by unit points of the shape's rectangle.

#include <functional>
#include <variant>
#include <vector>

#include "base/geometry.h"
#include "ui/color.h"
#include "ui/layer.h"

typedef struct _cairo cairo_t;

namespace ui {

// A point in a rectangle's unit space: (0, 0) top leading, (1, 1) bottom trailing.
struct UnitPoint {
  double x = 0.5, y = 0.5;
  static constexpr UnitPoint center() { return {0.5, 0.5}; }
  static constexpr UnitPoint top() { return {0.5, 0}; }
  static constexpr UnitPoint bottom() { return {0.5, 1}; }
  static constexpr UnitPoint leading() { return {0, 0.5}; }
  static constexpr UnitPoint trailing() { return {1, 0.5}; }
  static constexpr UnitPoint topLeading() { return {0, 0}; }
  static constexpr UnitPoint topTrailing() { return {1, 0}; }
  static constexpr UnitPoint bottomLeading() { return {0, 1}; }
  static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
  base::Point in(const base::Rect& r) const {
    return {r.minX() + x * r.width(), r.minY() + y * r.height()};
  }
  friend bool operator==(const UnitPoint&, const UnitPoint&) = default;
};

struct GradientStop {
  Color color;
  double location = 0;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct LinearGradient {
  std::vector<GradientStop> stops;
  UnitPoint start = UnitPoint::top();
  UnitPoint end = UnitPoint::bottom();
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

struct RadialGradient {
  std::vector<GradientStop> stops;
  UnitPoint center = UnitPoint::center();
  double startRadius = 0;
  double endRadius = 1;
  friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};

// Evenly spaced stops from a list of colours.
std::vector<GradientStop> evenStops(const std::vector<Color>& colors);

using Paint = std::variant<Color, LinearGradient, RadialGradient>;

// Sets the paint as the source, placed in `bounds`.
void setPaint(cairo_t* cr, const Paint& paint, const base::Rect& bounds);
// A short text for dumps: "#RRGGBB" or "linear(#..,#..)".
std::string describe(const Paint& paint);

struct Shape {
  enum class Kind { rectangle, roundedRectangle, capsule, circle, ellipse };
  Kind kind = Kind::rectangle;
  double cornerRadius = 0;
  CornerCurve curve = CornerCurve::continuous;

  static Shape rectangle() { return {}; }
  static Shape roundedRectangle(double radius, CornerCurve c = CornerCurve::continuous) {
    return {Kind::roundedRectangle, radius, c};
  }
  static Shape capsule(CornerCurve c = CornerCurve::continuous) { return {Kind::capsule, 0, c}; }
  static Shape circle() { return {Kind::circle, 0, CornerCurve::circular}; }
  static Shape ellipse() { return {Kind::ellipse, 0, CornerCurve::circular}; }

  // Adds the outline in `rect` to the current path.
  void addPath(cairo_t* cr, const base::Rect& rect) const;
  bool contains(const base::Rect& rect, base::Point p) const;
  const char* name() const;
  friend bool operator==(const Shape&, const Shape&) = default;
};

enum class LineCap { butt, round, square };

// Adds the part of `shape`'s outline in `rect` from `from` to `to`
// (fractions of its length from where it starts) as an open path.
void addTrimmedPath(cairo_t* cr, const Shape& shape, const base::Rect& rect, double from,
                    double to);

// Adds a rounded rectangle; continuous corners blend into the edges over a
// longer run than a circular arc, as the Mac's smooth corners do.
void addRoundedRect(cairo_t* cr, const base::Rect& rect, double radius, CornerCurve curve);

}  // namespace ui
