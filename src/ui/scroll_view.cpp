// Scroll views of the declarative kit: the element that clips its content
// and places it at a scroll offset kept by identity, the wheel that moves
// that offset (clamped to the content, with a pass over the scroll view's
// subtree only), and bringing a view into sight.

#include "ui/scroll_view.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/element_support.h"
#include "ui/hosting_view.h"
#include "ui/outline.h"
#include "ui/scroll_state.h"
#include "ui/window.h"

namespace ui {

namespace {

// How far past a scroll view's edge a view may reach and still count as in view.
constexpr double kInViewSlack = 0.5;

class ScrollElement final : public LayoutModifier {
 public:
  ScrollElement(View c, Axis a) : LayoutModifier(std::move(c)), a_(a) {}
  std::string kind() const override { return "ScrollView"; }
  // It clips to its frame; its content draws where the offset places it.
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  Axis axis() const { return a_; }

  void expand(Node& n, Resolver& r) const override {
    Slot& slot = r.graph().slots[n.id];
    if (!slot.state) slot.state = std::make_shared<ScrollState>();
    // The offset is read when the node is placed, before it is committed.
    n.slot = &slot;
    auto scroll = std::static_pointer_cast<ScrollState>(slot.state);
    scroll->id = n.id;
    scroll->unplacedTop = 0;
    scroll->proposedHeight = r.proposedToExpanding;
    // Lazy stacks inside read it to build the rows in view (vertical ones only).
    std::shared_ptr<ScrollState> outer =
        std::exchange(r.scroll, a_ == Axis::vertical ? scroll : nullptr);
    LayoutModifier::expand(n, r);
    r.scroll = std::move(outer);
  }

  static ScrollState* state(const Node& n) {
    return n.slot ? static_cast<ScrollState*>(n.slot->state.get()) : nullptr;
  }
  double along(base::Size s) const { return a_ == Axis::vertical ? s.height : s.width; }
  // How far the content can move: its extent beyond the visible one.
  double maxOffset(const Node& n) const {
    if (n.children.empty()) return 0;
    return std::max(0.0, along(n.children[0].frame.size) - along(n.frame.size));
  }

  Proposal inner(Proposal p) const {
    if (a_ == Axis::horizontal)
      p.width.reset();
    else
      p.height.reset();
    return p;
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const base::Size c = measure(n.children[0], inner(p));
    return {p.width && std::isfinite(*p.width) ? *p.width : c.width,
            p.height && std::isfinite(*p.height) ? *p.height : c.height};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    const base::Size c = measure(n.children[0], inner({r.width(), r.height()}));
    const base::Size size{a_ == Axis::horizontal ? c.width : r.width(),
                          a_ == Axis::vertical ? c.height : r.height()};
    double offset = 0;
    if (ScrollState* s = state(n)) {
      // Content that shrank (or a view that grew) takes the offset back.
      s->offset = std::clamp(s->offset, 0.0, std::max(0.0, along(size) - along(r.size)));
      offset = s->offset;
      s->visible = r;
    }
    placeChild(n.children[0],
               {r.minX() - (a_ == Axis::horizontal ? offset : 0),
                r.minY() - (a_ == Axis::vertical ? offset : 0), size.width, size.height});
  }
  bool clipsPlacedViews() const override { return true; }
  // Content scrolled out of sight takes no clicks.
  base::Point mapPoint(const Node& n, base::Point p) const override {
    return n.frame.contains(p) ? p : base::Point{-1e12, -1e12};
  }
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    return inner.intersection(rc.frameOf(n).insetBy(-1, -1));
  }
  void render(const Node& n, RenderContext& rc) const override {
    const base::Rect f = rc.frameOf(n);
    cairo_save(rc.cr);
    addRect(rc.cr, f);
    cairo_clip(rc.cr);
    rc.renderChildren(n);
    cairo_restore(rc.cr);
  }
  bool describe(const Node& n, std::string& line) const override {
    line += a_ == Axis::horizontal ? " horizontal" : " vertical";
    if (const ScrollState* s = state(n); s && s->offset > 0)
      line += " offset=" + formatNumber(s->offset);
    return true;
  }

 private:
  Axis a_;
};

const ScrollElement* scrollElement(const Node& n) {
  return dynamic_cast<const ScrollElement*>(n.element.get());
}

// The scroll views under `p`, outermost first.
void scrollViewsAt(const Node& n, base::Point p, std::vector<const Node*>& out) {
  if (n.element->isHidden() || n.element->blocksHitTesting()) return;
  if (scrollElement(n) && n.frame.contains(p)) out.push_back(&n);
  const base::Point inner = n.element->mapPoint(n, p);
  for (const Node& c : n.children) scrollViewsAt(c, inner, out);
}

// The path from `n` down to the first shown node labelled or identified
// `query`, in the order the accessibility search takes.
bool findLabelled(const Node& n, std::string_view query, bool hidden,
                  std::vector<const Node*>& path) {
  hidden = hidden || n.element->isHidden();
  if (auto o = n.element->opacityEffect(); o && *o <= 0) hidden = true;
  if (hidden) return false;
  path.push_back(&n);
  const std::optional<std::string> label = accessibilityLabelOf(n);
  const std::string* ident = n.element->accessibilityIdentifier();
  if (((label && *label == query) || (ident && *ident == query)) && !n.frame.isEmpty()) return true;
  // What lies inside one element is not an element of its own.
  if (isAccessibilityLeaf(n) && (label || n.element->accessibilityChildren())) {
    path.pop_back();
    return false;
  }
  for (const Node& c : n.children)
    if (findLabelled(c, query, hidden, path)) return true;
  path.pop_back();
  return false;
}

bool holdsLazy(const Node& n) {
  return n.element->kind().rfind("Lazy", 0) == 0 ||
         std::any_of(n.children.begin(), n.children.end(), holdsLazy);
}

// The vertical scroll views that hold a lazy stack or grid, outermost first.
void lazyScrollViews(const Node& n, std::vector<std::string>& out) {
  const ScrollElement* scroll = scrollElement(n);
  if (scroll && scroll->axis() == Axis::vertical && holdsLazy(n)) out.push_back(n.id);
  for (const Node& c : n.children) lazyScrollViews(c, out);
}

const Node* nodeWithId(const Node& n, const std::string& id) {
  if (n.id == id) return &n;
  for (const Node& c : n.children)
    if (id.compare(0, c.id.size(), c.id) == 0)
      if (const Node* found = nodeWithId(c, id)) return found;
  return nullptr;
}

// The deepest shown view of `v`'s tree whose bounds hold the window point.
NativeView* viewAt(NativeView& v, base::Point inWindow) {
  if (v.isHidden() || !v.bounds().contains(v.convertFromWindow(inWindow))) return nullptr;
  if (v.superview() && v.isClippedAt(v.superview()->convertFromWindow(inWindow))) return nullptr;
  const auto& subs = v.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (NativeView* hit = viewAt(**it, inWindow)) return hit;
  return &v;
}

}  // namespace

View ScrollView(Axis axis, View content) {
  return make<ScrollElement>(std::move(content), axis);
}

void NativeView::scrollWheel(const ScrollWheelEvent& e) {
  if (NativeView* up = superview()) up->scrollWheel(e);
}

bool Window::scrollWheel(base::Point screen, double deltaX, double deltaY) {
  mouseLocation_ = screen;
  if (!visible_ || ignoresMouseEvents_ || !contentView_) return false;
  const base::Point p = convertPointFromScreen(screen);
  contentView_->layoutSubtreeIfNeeded();
  NativeView* hit = viewAt(*contentView_, p);
  if (!hit) return false;
  hit->scrollWheel({p, deltaX, deltaY});
  return true;
}

void HostingView::scrollWheel(const ScrollWheelEvent& e) {
  if (needsUpdate()) update();
  std::vector<const Node*> under;
  if (root_) scrollViewsAt(*root_, convertFromWindow(e.locationInWindow), under);
  // The innermost one that can still move that way takes the turn.
  for (auto it = under.rbegin(); it != under.rend(); ++it) {
    const Node& n = **it;
    const ScrollElement& scroll = *scrollElement(n);
    ScrollState* s = ScrollElement::state(n);
    const double delta = scroll.axis() == Axis::vertical ? e.deltaY : e.deltaX;
    if (!s || delta == 0) continue;
    const double next = std::clamp(s->offset - delta, 0.0, scroll.maxOffset(n));
    if (next == s->offset) continue;
    s->offset = next;
    graph_->invalidateScope(n.id, std::nullopt);
    return;
  }
  NativeView::scrollWheel(e);
}

std::optional<bool> HostingView::scrollToVisible(std::string_view query) {
  if (needsUpdate()) update();
  std::vector<const Node*> found;
  if (!root_) return std::nullopt;
  if (!findLabelled(*root_, query, false, found) && !buildLazyRowFor(query)) return std::nullopt;
  // Each round moves one scroll view (the innermost that hides the view)
  // and lays the tree out again, so the next one sees where it went.
  for (int round = 0; round < 8; ++round) {
    if (needsUpdate()) update();
    std::vector<const Node*> path;
    if (!root_ || !findLabelled(*root_, query, false, path)) return std::nullopt;
    const base::Rect target = path.back()->frame;
    const Node* moving = nullptr;
    double next = 0;
    for (auto it = path.rbegin() + 1; it != path.rend() && !moving; ++it) {
      const ScrollElement* scroll = scrollElement(**it);
      ScrollState* s = scroll ? ScrollElement::state(**it) : nullptr;
      if (!s) continue;
      const bool vertical = scroll->axis() == Axis::vertical;
      const base::Rect shown = (*it)->frame;
      const double tMin = vertical ? target.minY() : target.minX();
      const double tMax = vertical ? target.maxY() : target.maxX();
      const double vMin = vertical ? shown.minY() : shown.minX();
      const double vMax = vertical ? shown.maxY() : shown.maxX();
      // Edges are sums of fractional points, rarely exact in binary: within
      // half a point is in view.
      const bool whole = tMin >= vMin - kInViewSlack && tMax <= vMax + kInViewSlack;
      // A view longer than the scroll view shows as much as it can when it covers it.
      const bool covers =
          tMax - tMin > vMax - vMin && tMin <= vMin + kInViewSlack && tMax >= vMax - kInViewSlack;
      if (whole || covers) continue;
      // Its leading edge first: a long view shows from its top.
      const double delta = tMin < vMin ? tMin - vMin : std::min(tMax - vMax, tMin - vMin);
      next = std::clamp(s->offset + delta, 0.0, scroll->maxOffset(**it));
      if (next == s->offset) return false;
      moving = *it;
    }
    if (!moving) return true;
    ScrollElement::state(*moving)->offset = next;
    graph_->invalidateScope(moving->id, std::nullopt);
    update();
  }
  return true;
}

// Rows of lazy stacks are built only when in view: a view not found is
// looked for page by page through the scroll views that hold one; a scroll
// view that does not hold it goes back to where it was.
bool HostingView::buildLazyRowFor(std::string_view query) {
  std::vector<std::string> scrollViews;
  lazyScrollViews(*root_, scrollViews);
  for (const std::string& id : scrollViews) {
    const Node* n = nodeWithId(*root_, id);
    ScrollState* s = n ? ScrollElement::state(*n) : nullptr;
    if (!s) continue;
    const double was = s->offset;
    for (double offset = 0;;) {
      s->offset = offset;
      graph_->invalidateScope(id, std::nullopt);
      update();
      std::vector<const Node*> path;
      if (findLabelled(*root_, query, false, path)) return true;
      n = nodeWithId(*root_, id);
      if (!n) break;
      const double last = scrollElement(*n)->maxOffset(*n);
      if (offset >= last) break;
      offset = std::min(last, offset + std::max(1.0, n->frame.height()));
    }
    s->offset = was;
    graph_->invalidateScope(id, std::nullopt);
    update();
  }
  return false;
}

std::optional<bool> scrollIntoView(const std::vector<Window*>& windows, std::string_view query) {
  std::function<std::optional<bool>(NativeView&)> walk = [&](NativeView& v) -> std::optional<bool> {
    if (v.isHidden()) return std::nullopt;
    if ((!v.accessibilityLabel.empty() && v.accessibilityLabel == query) ||
        (!v.accessibilityIdentifier.empty() && v.accessibilityIdentifier == query))
      return true;
    if (auto* host = dynamic_cast<HostingView*>(&v))
      if (auto shown = host->scrollToVisible(query)) return shown;
    for (const auto& s : v.subviews())
      if (auto shown = walk(*s)) return shown;
    return std::nullopt;
  };
  for (Window* w : windows) {
    if (!w->isVisible() || !w->contentView()) continue;
    w->contentView()->layoutSubtreeIfNeeded();
    if (auto shown = walk(*w->contentView())) return shown;
  }
  return std::nullopt;
}

}  // namespace ui
