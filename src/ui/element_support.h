#pragma once
// What the element files of the declarative kit share (not for the
// program's code): placing a size in a rectangle, paints as colours and as
// drawing keys, the single-child modifier base, and making a view from an
// element.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/time.h"
#include "ui/format.h"
#include "ui/kit_internal.h"
#include "ui/layer.h"

namespace ui {

inline base::Rect aligned(base::Size size, const base::Rect& in, Alignment a) {
  double x = in.minX(), y = in.minY();
  if (a.horizontal == HorizontalAlignment::center)
    x = in.midX() - size.width / 2;
  else if (a.horizontal == HorizontalAlignment::trailing)
    x = in.maxX() - size.width;
  if (a.vertical == VerticalAlignment::center)
    y = in.midY() - size.height / 2;
  else if (a.vertical == VerticalAlignment::bottom)
    y = in.maxY() - size.height;
  return {x, y, size.width, size.height};
}

inline void placeChild(Node& c, base::Rect r) {
  c.element->place(c, r);
}

inline Color paintColor(const Paint& p) {
  if (const Color* c = std::get_if<Color>(&p)) return *c;
  if (const auto* l = std::get_if<LinearGradient>(&p); l && !l->stops.empty())
    return l->stops.front().color;
  if (const auto* r = std::get_if<RadialGradient>(&p); r && !r->stops.empty())
    return r->stops.front().color;
  return Color::black();
}

inline void appendKey(std::string& key, double v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  key.append(bytes, sizeof v);
}

inline void appendKey(std::string& key, const Paint& p) {
  auto stops = [&](const std::vector<GradientStop>& stops) {
    for (const GradientStop& s : stops)
      for (double v : {s.color.r, s.color.g, s.color.b, s.color.a, s.location}) appendKey(key, v);
  };
  key += static_cast<char>(p.index());
  if (const Color* c = std::get_if<Color>(&p)) {
    for (double v : {c->r, c->g, c->b, c->a}) appendKey(key, v);
  } else if (const auto* l = std::get_if<LinearGradient>(&p)) {
    stops(l->stops);
    for (double v : {l->start.x, l->start.y, l->end.x, l->end.y}) appendKey(key, v);
  } else if (const auto* r = std::get_if<RadialGradient>(&p)) {
    stops(r->stops);
    for (double v : {r->center.x, r->center.y, r->startRadius, r->endRadius}) appendKey(key, v);
  }
}

// Drawn areas under the effects' transforms (bounding boxes).
inline base::Rect scaledAbout(const base::Rect& r, base::Point a, double sx, double sy) {
  if (r.isNull()) return r;
  const double x0 = a.x + (r.minX() - a.x) * sx, x1 = a.x + (r.maxX() - a.x) * sx;
  const double y0 = a.y + (r.minY() - a.y) * sy, y1 = a.y + (r.maxY() - a.y) * sy;
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}
inline base::Rect rotatedAbout(const base::Rect& r, base::Point a, double radians) {
  if (r.isNull() || radians == 0) return r;
  const double c = std::cos(radians), s = std::sin(radians);
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const base::Point p : {base::Point{r.minX(), r.minY()}, base::Point{r.maxX(), r.minY()},
                              base::Point{r.minX(), r.maxY()}, base::Point{r.maxX(), r.maxY()}}) {
    const double dx = p.x - a.x, dy = p.y - a.y;
    const double x = a.x + dx * c - dy * s, y = a.y + dx * s + dy * c;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}
// What a blur or a shadow of `radius` spreads a drawing by (as drawComposited takes it).
inline base::Rect spreadBy(const base::Rect& r, double radius, base::Size offset = {}) {
  if (r.isNull()) return r;
  const double grow = 3 * radius / 2 + 2;
  const base::Rect g = r.insetBy(-grow, -grow);
  return g.unionWith(g.offsetBy(offset.width, offset.height)).unionWith(r);
}

// A single-child element: the child is the content.
class ContentElement : public Element {
 public:
  explicit ContentElement(View content) : content_(std::move(content)) {}
  void expand(Node& n, Resolver& r) const override {
    n.children.push_back(r.child(content_, n, "0"));
  }

 protected:
  View content_;
};

// A modifier that takes its content's size (effects, identity, events): it
// sizes as its content does, so two of a kind size alike.
class Modifier : public ContentElement {
 public:
  using ContentElement::ContentElement;
  base::Size sizeThatFits(Node& node, Proposal p) const final {
    return Element::sizeThatFits(node, p);
  }
  double layoutPriority() const final { return 0; }
  bool sizesLike(const Element&) const override { return true; }
};

// A modifier with a size of its own (frames, padding, scrolling); it says
// itself when two size alike.
class LayoutModifier : public ContentElement {
 public:
  using ContentElement::ContentElement;
};

template <class E, class... A>
inline View make(A&&... args) {
  return View(std::make_shared<const E>(std::forward<A>(args)...));
}

}  // namespace ui
