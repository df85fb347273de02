// Modifiers of the environment, of identity and of animation: fonts and
// styles, explicit ids, animations by value, transitions, matched geometry and
// keyframe animators.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ui/element_support.h"
#include "ui/outline.h"

namespace ui {

namespace {

// --- Environment, identity and animation ---

class EnvElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  EnvElement(View c, std::function<void(Environment&)> f)
      : Modifier(std::move(c)), f_(std::move(f)) {}
  std::string kind() const override { return "Environment"; }
  // The change is made before the base class expands the content, so what is resolved beneath
  // starts from the altered environment. With two nested settings of one field, the inner one
  // therefore runs later and overwrites the outer.
  void expand(Node& n, Resolver& r) const override {
    f_(n.env);
    Modifier::expand(n, r);
  }

 private:
  std::function<void(Environment&)> f_;
};

class IdElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  IdElement(View c, Key k) : Modifier(std::move(c)), k_(std::move(k)) {}
  std::string kind() const override { return "Id"; }
  // The pointer leads into this element and is good only while the element lives.
  const Key* explicitId() const override { return &k_; }

 private:
  Key k_;
};

class AnimationElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  AnimationElement(View c, std::optional<Animation> a, Key v)
      : Modifier(std::move(c)), a_(a), v_(std::move(v)) {}
  std::string kind() const override { return "Animation"; }
  // Compares the value with the one the node's slot remembers from the last expansion. For values
  // 1, 1, 2 the first expansion only stores, the second finds no change and the third sets the
  // animation. A view that has just appeared thus never counts as changed.
  void expand(Node& n, Resolver& r) const override {
    Slot& slot = Resolver::slotOf(n);
    const bool changed = slot.animationValue && *slot.animationValue != v_;
    slot.animationValue = v_;
    const Resolver::Override saved = r.override;
    if (changed) {
      // The flag is set even when `a_` is empty, so a change that asks for no animation is still
      // told apart from no override at all.
      r.override = {true, a_};
      n.animation = a_;
    }
    Modifier::expand(n, r);
    // Put back so that the override reaches only this subtree and not siblings expanded
    // afterwards.
    r.override = saved;
  }

 private:
  std::optional<Animation> a_;
  Key v_;
};

class TransitionElement final : public Modifier {
 public:
  TransitionElement(View c, Transition t) : Modifier(std::move(c)), t_(t) {}
  std::string kind() const override { return "Transition"; }
  void expand(Node& n, Resolver& r) const override {
    n.transition = t_;
    Modifier::expand(n, r);
  }
  // The resting values: opacity first, scale second. Drawing reads them back through `paramsOf`,
  // which may give other values while a transition runs; the indices in `render` and
  // `mapDrawnArea` must keep this order.
  Params params(const Node&) const override { return {{1, 1}, 2}; }
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    // Only the scale moves the drawn area, since opacity leaves its extent alone. The floor must
    // match the one in `render`, or the area would not fit what is drawn.
    const double k = std::max(rc.paramsOf(n).v[1], 1e-6);
    return scaledAbout(inner, t_.anchor.in(rc.frameOf(n)), k, k);
  }
  void render(const Node& n, RenderContext& rc) const override {
    const Params p = rc.paramsOf(n);
    // At rest the children are drawn directly, without a transform or a composited group.
    if (p.v[0] >= 1 && p.v[1] == 1) return rc.renderChildren(n);
    const base::Rect f = rc.frameOf(n);
    const base::Point a = t_.anchor.in(f);
    cairo_save(rc.cr);
    // Moves the anchor to the origin, scales, and moves it back, so the anchor stays put: with the
    // anchor at 50 and a scale of 0.5, a point at 70 lands on 60. The floor of 1e-6 is needed
    // because cairo cannot invert a zero scale and would put the context into a lasting error
    // state.
    cairo_translate(rc.cr, a.x, a.y);
    cairo_scale(rc.cr, std::max(p.v[1], 1e-6), std::max(p.v[1], 1e-6));
    cairo_translate(rc.cr, -a.x, -a.y);
    drawComposited(rc.cr, rc.subtreeBounds(n), {std::clamp(p.v[0], 0.0, 1.0), 0, std::nullopt},
                   [&] { rc.renderChildren(n); });
    cairo_restore(rc.cr);
  }

 private:
  Transition t_;
};

class MatchedElement final : public Modifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  MatchedElement(View c, std::string key) : Modifier(std::move(c)), key_(std::move(key)) {}
  std::string kind() const override { return "MatchedGeometry"; }
  // Carries the content's area through the mapping that `render` draws with. From a frame at 0,0
  // of 100 by 50 onto one at 10,20 of 200 by 100, an area at 10,10 of 20 by 20 becomes one at
  // 30,40 of 40 by 40. An empty source frame has no ratio to divide by, so the area passes
  // unchanged.
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    const base::Rect to = rc.frameOf(n), from = n.frame;
    if (inner.isNull() || to == from || from.width() <= 0 || from.height() <= 0) return inner;
    const double sx = to.width() / from.width(), sy = to.height() / from.height();
    return {to.minX() + (inner.minX() - from.minX()) * sx,
            to.minY() + (inner.minY() - from.minY()) * sy, inner.width() * sx, inner.height() * sy};
  }
  const std::string* matchedKey() const override { return &key_; }
  // Adds to the line only while the slot's frame at `now` differs from the laid-out one; a node
  // with no slot, or one not yet laid out, adds nothing.
  void describePresentation(const Node& n, const Graph& g, double now,
                            std::string& line) const override {
    auto it = g.slots.find(n.id);
    if (it == g.slots.end() || !it->second.laidOut) return;
    const base::Rect drawn = it->second.frame.value(now);
    if (!(drawn == n.frame)) line += " matched=" + formatRect(drawn);
  }
  void render(const Node& n, RenderContext& rc) const override {
    // The subtree is drawn mapped from its laid-out frame onto the frame
    // that the effect animates.
    const base::Rect to = rc.frameOf(n), from = n.frame;
    if (to == from || from.width() <= 0 || from.height() <= 0) return rc.renderChildren(n);
    cairo_save(rc.cr);
    // Cairo applies the last call to the points first: the laid-out origin goes to zero, then the
    // size is stretched, then the result moves to the animated origin.
    cairo_translate(rc.cr, to.minX(), to.minY());
    cairo_scale(rc.cr, to.width() / from.width(), to.height() / from.height());
    cairo_translate(rc.cr, -from.minX(), -from.minY());
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }

 private:
  std::string key_;
};

class KeyframeElement final : public Modifier {
 public:
  KeyframeElement(View c, double initial, Key trigger, KeyframeTrack track,
                  std::function<Effects(double)> apply)
      : Modifier(std::move(c)),
        initial_(initial),
        trigger_(std::move(trigger)),
        track_(std::move(track)),
        apply_(std::move(apply)) {}
  std::string kind() const override { return "KeyframeAnimator"; }
  // At rest it draws through the effects of its initial value. While its
  // track runs it draws by the time: a window's look is taken anew at each
  // time then, and no drawing of it is kept.
  bool appendDrawKey(const Node&, std::string& key) const override {
    // Each effect that `render` uses goes into the key, so resting drawings that differ in one of
    // them get different keys. A field added to the effects and drawn here has to be added to this
    // list too.
    const Effects e = apply_(initial_);
    for (double v : {e.scale, e.scaleAnchor.x, e.scaleAnchor.y, e.offset.width, e.offset.height,
                     e.opacity, e.rotation})
      appendKey(key, v);
    return true;
  }
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    // Takes the value for the same time as `render` and repeats its steps in the same order: scale
    // and rotation about the anchor, then the offset. A change to one must be made in the other.
    const Effects e = apply_(valueAt(rc.graph, n, rc.now));
    const base::Point a = e.scaleAnchor.in(rc.frameOf(n));
    const double k = std::max(e.scale, 1e-6);
    return rotatedAbout(scaledAbout(inner, a, k, k), a, e.rotation)
        .offsetBy(e.offset.width, e.offset.height);
  }
  // The first expansion only records the trigger, so the track does not run when the view appears.
  // A later, different trigger starts it from now, even in the middle of a run; with a track of
  // 0.5 started at 10, the end is 10.5.
  void expand(Node& n, Resolver& r) const override {
    Slot& slot = Resolver::slotOf(n);
    if (slot.keyframeTrigger && *slot.keyframeTrigger != trigger_) {
      slot.keyframeStart = Graph::now();
      slot.keyframeEnd = slot.keyframeStart + track_.duration();
    }
    slot.keyframeTrigger = trigger_;
    Modifier::expand(n, r);
  }
  // Gives the initial value before the start and from the end of the track on, so the view returns
  // to its resting look whatever value the track ended with. The node's own slot is used when it
  // has one; otherwise the slot is looked up by id, and without one the node is at rest.
  double valueAt(const Graph& g, const Node& n, double now) const {
    const Slot* slot = n.slot;
    if (!slot) {
      auto it = g.slots.find(n.id);
      if (it == g.slots.end()) return initial_;
      slot = &it->second;
    }
    const double t = now - slot->keyframeStart;
    if (t < 0 || t >= track_.duration()) return initial_;
    return track_.value(initial_, t);
  }
  void describePresentation(const Node& n, const Graph& g, double now,
                            std::string& line) const override {
    const double v = valueAt(g, n, now);
    if (v != initial_) line += " keyframe=" + formatNumber(v);
  }
  void render(const Node& n, RenderContext& rc) const override {
    const Effects e = apply_(valueAt(rc.graph, n, rc.now));
    const base::Rect f = rc.frameOf(n);
    // Leaves before the save below, so save and restore stay paired. A value that is not finite
    // would spoil the cairo matrix and, with it, everything drawn afterwards in this context; the
    // subtree is left out for that drawing instead.
    if (!allFinite(e.offset.width, e.offset.height, e.rotation, e.scale) || !isFiniteRect(f))
      return;
    cairo_save(rc.cr);
    // Read from the last call back, the content is scaled about the anchor, rotated about it, and
    // then offset, so the offset is neither scaled nor turned.
    cairo_translate(rc.cr, e.offset.width, e.offset.height);
    const base::Point a = e.scaleAnchor.in(f);
    cairo_translate(rc.cr, a.x, a.y);
    cairo_rotate(rc.cr, e.rotation);
    cairo_scale(rc.cr, std::max(e.scale, 1e-6), std::max(e.scale, 1e-6));
    cairo_translate(rc.cr, -a.x, -a.y);
    // The composited group is used only when there is something to fade; an opacity of 1 or more
    // draws directly, and one below 0 is held at 0.
    if (e.opacity < 1)
      drawComposited(rc.cr, rc.subtreeBounds(n), {std::max(0.0, e.opacity), 0, std::nullopt},
                     [&] { rc.renderChildren(n); });
    else
      rc.renderChildren(n);
    cairo_restore(rc.cr);
  }

 private:
  double initial_;
  Key trigger_;
  KeyframeTrack track_;
  std::function<Effects(double)> apply_;
};

}  // namespace

View View::font(Font f) const {
  return make<EnvElement>(*this, [f](Environment& e) {
    e.font = f;
    // Keeps fixed-width digits asked for further out, which replacing the whole font would
    // otherwise drop. Together with `monospacedDigit` setting both flags, the two modifiers work
    // in either order.
    e.font.monospacedDigits = f.monospacedDigits || e.monospacedDigits;
  });
}

View View::foregroundStyle(Paint p) const {
  return make<EnvElement>(*this, [p](Environment& e) { e.foreground = p; });
}

View View::foregroundStyle(DynamicColor c) const {
  // The colour is settled for the scheme in force at this point, so a `colorScheme` set further in
  // does not alter it.
  return make<EnvElement>(*this, [c](Environment& e) { e.foreground = c.resolve(e.colorScheme); });
}

View View::lineLimit(int n) const {
  return make<EnvElement>(*this, [n](Environment& e) { e.lineLimit = n; });
}

View View::truncationMode(Truncation t) const {
  return make<EnvElement>(*this, [t](Environment& e) { e.truncation = t; });
}

View View::minimumScaleFactor(double f) const {
  return make<EnvElement>(*this, [f](Environment& e) { e.minimumScaleFactor = f; });
}

View View::lineSpacing(double spacing) const {
  return make<EnvElement>(*this, [spacing](Environment& e) { e.lineSpacing = spacing; });
}

View View::multilineTextAlignment(TextAlignment a) const {
  return make<EnvElement>(*this, [a](Environment& e) { e.textAlignment = a; });
}

View View::monospacedDigit() const {
  return make<EnvElement>(*this, [](Environment& e) {
    e.monospacedDigits = true;
    e.font.monospacedDigits = true;
  });
}

View View::disabled(bool d) const {
  // Only ever adds: `disabled(false)` inside a disabled view leaves it disabled.
  return make<EnvElement>(*this, [d](Environment& e) { e.disabled = e.disabled || d; });
}

View View::buttonStyle(ButtonStyle s) const {
  return make<EnvElement>(*this, [s](Environment& e) { e.buttonStyle = s; });
}

View View::colorScheme(ColorScheme s) const {
  return make<EnvElement>(*this, [s](Environment& e) { e.colorScheme = s; });
}

View View::contentTransition(ContentTransition t) const {
  return make<EnvElement>(*this, [t](Environment& e) { e.contentTransition = t; });
}

View View::id(Key k) const {
  return make<IdElement>(*this, std::move(k));
}

const Key* View::explicitId() const {
  return element().explicitId();
}

// `v` is only compared with its earlier value and never drawn; a change in it is what lets `a`
// apply to the subtree.
View View::animation(std::optional<Animation> a, Key v) const {
  return make<AnimationElement>(*this, a, std::move(v));
}

View View::transition(Transition t) const {
  return make<TransitionElement>(*this, t);
}

View View::matchedGeometryEffect(std::string id, const Namespace& ns) const {
  // The namespace is part of the key, so id "a" in namespaces "x" and "y" gives "x/a" and "y/a",
  // which do not match.
  return make<MatchedElement>(*this, ns.name + "/" + id);
}

// `apply` is called separately for the draw key, the drawn area and the drawing, so it should give
// equal effects for equal values; otherwise the area and the picture would disagree.
View View::keyframeAnimator(double initial, Key trigger, KeyframeTrack track,
                            std::function<Effects(double)> apply) const {
  return make<KeyframeElement>(*this, initial, std::move(trigger), std::move(track),
                               std::move(apply));
}

}  // namespace ui
