#pragma once
// What the element files of the declarative kit share (not for the
// program's code): placing a size in a rectangle, paints as colours and as
// drawing keys, the single-child modifier base, and making a view from an
// element.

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

// A single-child element: the child is the content.
class Modifier : public Element {
 public:
  explicit Modifier(View content) : content_(std::move(content)) {}
  void expand(Node& n, Resolver& r) const override {
    n.children.push_back(r.child(content_, n, "0"));
  }

 protected:
  View content_;
};

template <class E, class... A>
inline View make(A&&... args) {
  return View(std::make_shared<const E>(std::forward<A>(args)...));
}

}  // namespace ui
