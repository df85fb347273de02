/*
 * Turns a pair of sizing and placing callbacks into an element of the view tree. Measuring or
 * placing the element wraps its child nodes in fresh handles and passes them to the matching
 * callback, which sizes and places the children through those handles.
 */
#include "ui/custom_layout.h"

#include <utility>

#include "ui/kit_internal.h"

namespace ui {

namespace {

Proposal toProposal(ProposedSize p) {
  return {p.width, p.height};
}

// The handles point into `n.children` and keep its order, so they must not outlive a change to
// that vector.
LayoutSubviews subviewsOf(Node& n) {
  LayoutSubviews out;
  out.reserve(n.children.size());
  for (Node& c : n.children) out.emplace_back(c);
  return out;
}

class CustomLayoutElement final : public Element {
 public:
  CustomLayoutElement(Layout layout, std::vector<View> children)
      : layout_(std::move(layout)), children_(std::move(children)) {}
  std::string kind() const override { return layout_.name; }
  void expand(Node& n, Resolver& r) const override {
    n.env.stackAxis.reset();
    for (std::size_t i = 0; i < children_.size(); ++i)
      r.append(n.children, children_[i], n, std::to_string(i));
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    if (!layout_.sizeThatFits) return {};
    LayoutSubviews subviews = subviewsOf(n);
    return layout_.sizeThatFits({p.width, p.height}, subviews);
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    // Children the layout leaves out take no room where the container stands.
    for (Node& c : n.children) c.element->place(c, {r.origin, {0, 0}});
    // This has to follow the collapse above: a child placed by the callback overwrites its
    // zero-size frame, and without a callback all stay collapsed.
    if (!layout_.placeSubviews) return;
    LayoutSubviews subviews = subviewsOf(n);
    // Here both extents are set, while the proposal in `sizeThatFits` may lack either.
    layout_.placeSubviews(r, {r.width(), r.height()}, subviews);
  }
  bool describe(const Node&, std::string& line) const override {
    line += layout_.attributes;
    return true;
  }

 private:
  Layout layout_;
  std::vector<View> children_;
};

}  // namespace

base::Size LayoutSubview::sizeThatFits(ProposedSize proposal) const {
  return measure(*node_, toProposal(proposal));
}

void LayoutSubview::place(base::Point position, UnitPoint anchor, ProposedSize proposal) const {
  // The child's own answer sets the frame, not the proposal: a 40 by 20 child anchored at (0.5,
  // 0.5) on (100, 50) gets its origin at (80, 40).
  const base::Size s = measure(*node_, toProposal(proposal));
  node_->element->place(*node_, {position.x - anchor.x * s.width, position.y - anchor.y * s.height,
                                 s.width, s.height});
}

View CustomLayout(Layout layout, std::vector<View> children) {
  return View(std::make_shared<const CustomLayoutElement>(std::move(layout), std::move(children)));
}

}  // namespace ui
