// Drawing-effect modifiers (no layout change): opacity, offsets, scales,
// rotations, blurs, shadows, clips, content shapes, hiding and hit testing.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ui/element_support.h"
#include "ui/outline.h"

namespace ui {

namespace {

// --- Drawing effects ---

class OpacityElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  OpacityElement(View c, double o) : Modifier(std::move(c)), o_(o) {}
  std::string kind() const override { return "Opacity"; }
  // Holds the values and how many are used. render reads them back through rc.paramsOf rather than
  // from the field, so what it draws follows the render context.
  Params params(const Node&) const override { return {{o_}, 1}; }
  std::optional<double> opacityEffect() const override { return o_; }
  void render(const Node& n, RenderContext& rc) const override {
    // An opacity of 1.4 draws as 1, and -0.2 becomes 0, which skips the subtree.
    const double o = std::clamp(rc.paramsOf(n).v[0], 0.0, 1.0);
    if (o <= 0) return;
    // The braces hold opacity, blur radius and shadow; the blur and shadow modifiers below fill
    // the other two and leave opacity at 1.
    drawComposited(rc.cr, rc.subtreeBounds(n), {o, 0, std::nullopt}, [&] { rc.renderChildren(n); });
  }
  bool describe(const Node&, std::string& line) const override {
    line += " opacity=" + formatNumber(o_);
    return false;
  }

 private:
  double o_;
};

// Draws its content shifted. Points go the opposite way to drawing: with an offset of 10, a point
// at x 15 belongs to x 5 of the content.
class OffsetElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  OffsetElement(View c, double x, double y) : Modifier(std::move(c)), x_(x), y_(y) {}
  std::string kind() const override { return "Offset"; }
  Params params(const Node&) const override { return {{x_, y_}, 2}; }
  base::Point mapPoint(const Node&, base::Point p) const override { return {p.x - x_, p.y - y_}; }
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    const Params p = rc.paramsOf(n);
    return inner.isNull() ? inner : inner.offsetBy(p.v[0], p.v[1]);
  }
  void render(const Node& n, RenderContext& rc) const override {
    const Params p = rc.paramsOf(n);
    // An infinite or NaN offset gives no usable place to draw, so the children are left out before
    // the cairo matrix is touched.
    if (!allFinite(p.v[0], p.v[1])) return;
    cairo_save(rc.cr);
    cairo_translate(rc.cr, p.v[0], p.v[1]);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += " offset=(" + formatNumber(x_) + ", " + formatNumber(y_) + ")";
    return false;
  }

 private:
  double x_, y_;
};

// Draws its content scaled about an anchor given as a unit point of the frame. The factors go out
// as params and the anchor in the draw key, so a new anchor gives a new key.
class ScaleElement final : public Modifier {
 public:
  ScaleElement(View c, double sx, double sy, UnitPoint a)
      : Modifier(std::move(c)), sx_(sx), sy_(sy), a_(a) {}
  std::string kind() const override { return "Scale"; }
  bool appendDrawKey(const Node&, std::string& key) const override {
    for (double v : {a_.x, a_.y}) appendKey(key, v);
    return true;
  }
  Params params(const Node&) const override { return {{sx_, sy_}, 2}; }
  base::Point mapPoint(const Node& n, base::Point p) const override {
    const base::Point a = a_.in(n.frame);
    // A zero factor has no inverse. The point is sent far outside ordinary frames so that it falls
    // on no content.
    if (sx_ == 0 || sy_ == 0) return {1e300, 1e300};
    // With the anchor at x 50 and a factor of 2, a point at 70 maps back to 60.
    return {a.x + (p.x - a.x) / sx_, a.y + (p.y - a.y) / sy_};
  }
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    const Params p = rc.paramsOf(n);
    return scaledAbout(inner, a_.in(rc.frameOf(n)), p.v[0], p.v[1]);
  }
  void render(const Node& n, RenderContext& rc) const override {
    const Params p = rc.paramsOf(n);
    // Cairo rejects a zero scale and leaves the context in an error state that stops all later
    // drawing on it, so nothing is done here.
    if (p.v[0] == 0 || p.v[1] == 0) return;
    const base::Point a = a_.in(rc.frameOf(n));
    cairo_save(rc.cr);
    // Cairo applies these to the content in reverse: the anchor goes to the origin, the scale
    // runs, the anchor goes back. The anchor itself therefore stays put.
    cairo_translate(rc.cr, a.x, a.y);
    cairo_scale(rc.cr, p.v[0], p.v[1]);
    cairo_translate(rc.cr, -a.x, -a.y);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += " scale=" + formatNumber(sx_);
    if (sy_ != sx_) line += "x" + formatNumber(sy_);
    return false;
  }

 private:
  double sx_, sy_;
  UnitPoint a_;
};

// Turns its content about an anchor by an angle in radians. As with scaling, the angle is a param
// and the anchor goes in the draw key.
class RotationElement final : public Modifier {
 public:
  RotationElement(View c, double r, UnitPoint a) : Modifier(std::move(c)), r_(r), a_(a) {}
  std::string kind() const override { return "Rotation"; }
  bool appendDrawKey(const Node&, std::string& key) const override {
    for (double v : {a_.x, a_.y}) appendKey(key, v);
    return true;
  }
  Params params(const Node&) const override { return {{r_}, 1}; }
  base::Point mapPoint(const Node& n, base::Point p) const override {
    const base::Point a = a_.in(n.frame);
    // Turning by the negative angle undoes the drawing. For a quarter turn about (0, 0), content
    // at (10, 0) is drawn at (0, 10), and (0, 10) maps back to (10, 0).
    const double c = std::cos(-r_), s = std::sin(-r_);
    const double dx = p.x - a.x, dy = p.y - a.y;
    return {a.x + dx * c - dy * s, a.y + dx * s + dy * c};
  }
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    return rotatedAbout(inner, a_.in(rc.frameOf(n)), rc.paramsOf(n).v[0]);
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Point a = a_.in(rc.frameOf(n));
    cairo_save(rc.cr);
    cairo_translate(rc.cr, a.x, a.y);
    cairo_rotate(rc.cr, rc.paramsOf(n).v[0]);
    cairo_translate(rc.cr, -a.x, -a.y);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += " rotation=" + formatNumber(r_);
    return false;
  }

 private:
  double r_;
  UnitPoint a_;
};

class BlurElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  BlurElement(View c, double r) : Modifier(std::move(c)), r_(r) {}
  std::string kind() const override { return "Blur"; }
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    return spreadBy(inner, rc.paramsOf(n).v[0]);
  }
  // The blur widens the drawn area but not the shape, which stays that of the sharp content.
  base::Rect mapShape(const Node&, const RenderContext&, const base::Rect& inner) const override {
    return inner;
  }
  Params params(const Node&) const override { return {{r_}, 1}; }
  void render(const Node& n, RenderContext& rc) const override {
    drawComposited(rc.cr, rc.subtreeBounds(n, 0.1), {1, rc.paramsOf(n).v[0], std::nullopt},
                   [&] { rc.renderChildren(n); });
  }
  bool describe(const Node&, std::string& line) const override {
    line += " blur=" + formatNumber(r_);
    return false;
  }

 private:
  double r_;
};

class ShadowElement final : public Modifier {
 public:
  ShadowElement(View c, DropShadow s) : Modifier(std::move(c)), s_(s) {}
  std::string kind() const override { return "Shadow"; }
  bool appendDrawKey(const Node&, std::string& key) const override {
    const Color& c = s_.color;
    // This modifier gives no params of its own, so each value of the shadow has to be in the key;
    // shadows differing only in offset would otherwise add the same bytes.
    for (double v : {c.r, c.g, c.b, c.a, s_.radius, s_.offset.width, s_.offset.height})
      appendKey(key, v);
    return true;
  }
  base::Rect mapDrawnArea(const Node&, const RenderContext&,
                          const base::Rect& inner) const override {
    return spreadBy(inner, s_.radius, s_.offset);
  }
  base::Rect mapShape(const Node&, const RenderContext&, const base::Rect& inner) const override {
    return inner;
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect bounds = rc.subtreeBounds(n, 0.1);
    // A shadow is blurred once for each look of what casts it; the content
    // itself is drawn as usual over it.
    std::string key;
    // The kept shadow needs hidesInk to be off, a key for the subtree and a drawShadow that
    // succeeds; the children are then drawn live on top. If one of these fails, content and shadow
    // are composited together below.
    if (!rc.hidesInk && rc.drawKey(n, key) &&
        rc.graph.pictures.drawShadow(rc.cr, key, bounds, s_, [&](cairo_t* cr) {
          RenderContext inner = rc.into(cr);
          inner.renderChildren(n);
        })) {
      rc.renderChildren(n);
      return;
    }
    drawComposited(rc.cr, bounds, {1, 0, s_}, [&] { rc.renderChildren(n); });
  }
  bool describe(const Node&, std::string& line) const override {
    line += " shadow=" + s_.color.hexString() + "/" + formatNumber(s_.radius);
    return false;
  }

 private:
  DropShadow s_;
};

// Cuts its content to a shape laid over its frame. Kind, curve and corner radius all go in the
// key, so clips with radius 4 and radius 8 add different bytes.
class ClipElement final : public Modifier {
 public:
  ClipElement(View c, Shape s) : Modifier(std::move(c)), s_(s) {}
  std::string kind() const override { return "Clip"; }
  bool appendDrawKey(const Node&, std::string& key) const override {
    key += static_cast<char>(s_.kind);
    key += static_cast<char>(s_.curve);
    appendKey(key, s_.cornerRadius);
    return true;
  }
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    // The frame is let out by one unit on each side: a frame from 0 to 100 keeps content from -1
    // to 101.
    return inner.intersection(rc.frameOf(n).insetBy(-1, -1));
  }
  void render(const Node& n, RenderContext& rc) const override {
    cairo_save(rc.cr);
    // cairo_save does not cover the current path, so a leftover one would join the clip. The
    // restore below lifts the clip again.
    cairo_new_path(rc.cr);
    s_.addPath(rc.cr, rc.frameOf(n));
    cairo_clip(rc.cr);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node&, std::string& line) const override {
    line += std::string(" clip=") + s_.name();
    return false;
  }

 private:
  Shape s_;
};

// Changes only the shape reported through contentShape, not the drawing, hence nothing is added to
// the key.
class ContentShapeElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  ContentShapeElement(View c, Shape s) : Modifier(std::move(c)), s_(s) {}
  std::string kind() const override { return "ContentShape"; }
  const Shape* contentShape() const override { return &s_; }

 private:
  Shape s_;
};

class HiddenElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  using Modifier::Modifier;
  std::string kind() const override { return "Hidden"; }
  bool isHidden() const override { return true; }
  // Never visits the children, so the whole subtree goes undrawn.
  void render(const Node&, RenderContext&) const override {}
  bool describe(const Node&, std::string& line) const override {
    line += " hidden";
    return false;
  }
};

class HitTestingElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  HitTestingElement(View c, bool allows) : Modifier(std::move(c)), allows_(allows) {}
  std::string kind() const override { return "AllowsHitTesting"; }
  // Stored as allows, answered as blocks: allowsHitTesting(false) makes this true.
  bool blocksHitTesting() const override { return !allows_; }

 private:
  bool allows_;
};

}  // namespace

// Like the modifiers after it, this wraps a copy of the view and leaves the view itself alone, so
// effects nest in call order: opacity(0.5) twice composites 0.5 inside 0.5, which is 0.25.
View View::opacity(double v) const {
  return make<OpacityElement>(*this, v);
}

View View::offset(double x, double y) const {
  return make<OffsetElement>(*this, x, y);
}

View View::scaleEffect(double s, UnitPoint a) const {
  return make<ScaleElement>(*this, s, s, a);
}

View View::scaleEffect(double x, double y, UnitPoint a) const {
  return make<ScaleElement>(*this, x, y, a);
}

View View::rotationEffect(double r, UnitPoint a) const {
  return make<RotationElement>(*this, r, a);
}

View View::blur(double r) const {
  return make<BlurElement>(*this, r);
}

View View::shadow(Color c, double radius, double x, double y) const {
  return make<ShadowElement>(*this, DropShadow{c, radius, {x, y}});
}

View View::clipShape(Shape s) const {
  return make<ClipElement>(*this, s);
}

View View::contentShape(Shape s) const {
  return make<ContentShapeElement>(*this, s);
}

View View::hidden() const {
  return make<HiddenElement>(*this);
}

View View::allowsHitTesting(bool allows) const {
  return make<HitTestingElement>(*this, allows);
}

}  // namespace ui
