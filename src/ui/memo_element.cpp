// Kept views (Memo): a view whose inputs did not change takes the nodes it
// was resolved to in the last pass, with their layout, instead of building
// them again.

#include <algorithm>
#include <utility>

#include "ui/element_support.h"

namespace ui {

namespace {

void collectKept(Node& n, std::unordered_map<std::string, Node*>& out);

// Environments that resolve a subtree alike. Button styles are functions:
// only their absence compares.
bool sameEnvironment(const Environment& a, const Environment& b) {
  return a.font == b.font && a.foreground == b.foreground && a.lineLimit == b.lineLimit &&
         a.truncation == b.truncation && a.minimumScaleFactor == b.minimumScaleFactor &&
         a.lineSpacing == b.lineSpacing && a.textAlignment == b.textAlignment &&
         a.stackAxis == b.stackAxis && a.disabled == b.disabled && a.colorScheme == b.colorScheme &&
         !a.buttonStyle && !b.buttonStyle;
}

class MemoElement final : public Element {
 public:
  MemoElement(std::shared_ptr<const detail::MemoInputs> inputs, std::function<View()> body)
      : inputs_(std::move(inputs)), body_(std::move(body)) {}
  std::string kind() const override { return "Memo"; }
  bool sizesLike(const Element&) const override { return true; }
  bool keepsSubtree() const override { return true; }
  bool appendDrawKey(const Node&, std::string&) const override { return true; }

  void expand(Node& n, Resolver& r) const override {
    if (take(n, r)) return;
    ++r.graph().bodies;
    n.children.push_back(r.child(body_(), n, "body"));
  }

  // A kept subtree placed where it stood is laid out already.
  void place(Node& n, base::Rect rect) const override {
    if (n.keptLayout && n.frame == rect) return;
    n.keptLayout = false;
    Element::place(n, rect);
  }

  // The subtree is drawn from a picture kept while its nodes, their places
  // and their parameters stay the same and nothing in it animates.
  void render(const Node& n, RenderContext& rc) const override {
    if (const KeptDrawing* d = rc.hidesInk ? nullptr : keptDrawing(n, rc)) {
      const base::Rect bounds = RenderContext::grownForEffects(rc.frameOf(n).unionWith(d->frames));
      if (rc.graph.pictures.drawKept(rc.cr, d->key, bounds, [&](cairo_t* cr) {
            RenderContext inner = rc.into(cr);
            inner.renderChildren(n);
          }))
        return;
    }
    rc.renderChildren(n);
  }

 private:
  // Takes the subtree of the last pass when nothing it was built from changed.
  bool take(Node& n, Resolver& r) const {
    const auto it = r.kept.find(n.id);
    if (it == r.kept.end()) return false;
    Node& old = *it->second;
    if (!reusable(old, n, r)) {
      // Kept views inside it may still be kept.
      for (Node& c : old.children) collectKept(c, r.kept);
      return false;
    }
    // One walk over the kept nodes: they take this pass's animation, as
    // nodes built again would, and their views stay. Geometry readers build
    // their content for their place: a subtree with one is not kept.
    const std::optional<Animation> animation =
        r.override.set ? r.override.animation : r.graph().pendingAnimation;
    const std::uint64_t pass = r.graph().pass;
    bool reader = false, matched = false;
    visit(old.children.front(), [&](Node& m) {
      reader = reader || m.element->isGeometryReader();
      matched = matched || m.element->matchedKey();
      m.animation = animation;
      const_cast<Slot*>(m.slot)->visitedIn = pass;
    });
    if (reader) {
      // Views built again are met again; the rest go.
      visit(old.children.front(), [](Node& m) { const_cast<Slot*>(m.slot)->visitedIn = 0; });
      for (Node& c : old.children) collectKept(c, r.kept);
      return false;
    }

    n.children = std::move(old.children);
    old.children.clear();
    n.sizes = std::move(old.sizes);
    n.sizesKept = true;
    n.frame = old.frame;
    n.keptLayout = true;
    n.keptSubtree = true;
    n.keptMatched = matched;
    r.kept.erase(it);
    return true;
  }

  bool reusable(const Node& old, const Node& n, const Resolver& r) const {
    const auto& was = static_cast<const MemoElement&>(*old.element);
    if (old.children.size() != 1 || !was.inputs_->equals(*inputs_) ||
        !sameEnvironment(old.env, n.env))
      return false;
    const std::string inside = n.id + "/";
    for (const std::string& scope : r.dirtyScopes)
      if (scope.compare(0, inside.size(), inside) == 0) return false;
    return true;
  }

  // What the subtree's drawing is known by, when it may be kept: the view
  // and every node below stand still. Gathered again only after a pass
  // changed the subtree (animations start only in a pass, and change the
  // nodes they move): each draw in between costs no walk.
  static const KeptDrawing* keptDrawing(const Node& n, const RenderContext& rc) {
    const Slot* slot = n.slot;
    if (!slot || n.children.size() != 1 || !slot->laidOut || slot->frame.isRunning(rc.now) ||
        slot->params.isRunning(rc.now) || rc.now < slot->keyframeEnd)
      return nullptr;
    std::unique_ptr<KeptDrawing>& kept = const_cast<Slot*>(slot)->keptDrawing;
    if (!kept) kept = std::make_unique<KeptDrawing>();
    KeptDrawing& d = *kept;
    const Node& top = n.children.front();
    const base::Point origin = slot->frame.to.origin;
    if (d.key.empty() || d.serial != top.serial || d.changedIn != top.changedIn ||
        !(d.origin == origin)) {
      // No picture is kept while something in it animates: its look is
      // gathered once it stands still.
      if (rc.now < animatedUntil(top)) return nullptr;
      gather(d, top, origin, rc.graph);
    }
    return d.keepable && rc.now >= d.animatedUntil ? &d : nullptr;
  }

  static void gather(KeptDrawing& d, const Node& top, base::Point origin, const Graph& graph) {
    d.serial = top.serial;
    d.changedIn = top.changedIn;
    d.origin = origin;
    d.keepable = true;
    d.animatedUntil = -1e300;
    std::string look;
    look.reserve(d.look.size());
    d.frames = gather(d, top, origin, look);
    // A look seen last time keeps its name (and its picture): the subtree
    // moved as a whole, or a pass went over it and changed nothing.
    if (d.key.empty() || look != d.look) {
      d.look = std::move(look);
      d.key = "memo";
      appendKey(d.key, static_cast<double>(++graph.lastLook));
    }
  }

  // The latest end of the animations in `m`'s subtree, as gather finds it.
  static double animatedUntil(const Node& m) {
    const Slot* slot = m.slot;
    if (!slot || !slot->laidOut) return -1e300;
    double until = slot->keyframeEnd;
    if (slot->frame.animation)
      until = std::max(until, slot->frame.start + slot->frame.animation->duration());
    if (slot->params.animation)
      until = std::max(until, slot->params.start + slot->params.animation->duration());
    for (const Node& c : m.children) until = std::max(until, animatedUntil(c));
    return until;
  }

  // Adds `m`'s subtree to the look; the union of its frames, taken in the
  // order RenderContext::subtreeBounds takes them.
  static base::Rect gather(KeptDrawing& d, const Node& m, base::Point origin, std::string& look) {
    const Slot* slot = m.slot;
    // A picture of a glass or material would hold a blur of the picture's
    // own content only, not of what the window drew beneath it.
    if (!slot || !slot->laidOut || m.element->radiusReadBeneath(m) > 0) {
      d.keepable = false;
      return m.frame;
    }
    auto until = [&](double end) { d.animatedUntil = std::max(d.animatedUntil, end); };
    if (slot->frame.animation) until(slot->frame.start + slot->frame.animation->duration());
    if (slot->params.animation) until(slot->params.start + slot->params.animation->duration());
    until(slot->keyframeEnd);
    appendKey(look, static_cast<double>(m.serial));
    base::Rect frames = slot->frame.to;
    for (double v :
         {frames.minX() - origin.x, frames.minY() - origin.y, frames.width(), frames.height()})
      appendKey(look, v);
    const Params& p = slot->params.to;
    for (int i = 0; i < p.count; ++i) appendKey(look, p.v[i]);
    for (const Node& c : m.children) frames = frames.unionWith(gather(d, c, origin, look));
    return frames;
  }

  template <class N, class F>
  static void visit(N& n, const F& f) {
    f(n);
    for (auto& c : n.children) visit(c, f);
  }

  std::shared_ptr<const detail::MemoInputs> inputs_;
  std::function<View()> body_;
};

// The kept views under `n`, outermost only: those inside one are collected
// when it cannot be kept (MemoElement::take).
void collectKept(Node& n, std::unordered_map<std::string, Node*>& out) {
  if (n.element->keepsSubtree()) {
    out[n.id] = &n;
    return;
  }
  for (Node& c : n.children) collectKept(c, out);
}

}  // namespace

void Resolver::keepFrom(Node& old) {
  collectKept(old, kept);
}

namespace detail {

View makeMemo(std::shared_ptr<const MemoInputs> inputs, std::function<View()> body) {
  return make<MemoElement>(std::move(inputs), std::move(body));
}

}  // namespace detail

}  // namespace ui
