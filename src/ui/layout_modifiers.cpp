// Layout modifiers: frames, padding, fixed sizes, layout priorities,
// overlays and backgrounds.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ui/element_support.h"

namespace ui {

namespace {

// --- Layout modifiers ---

class FrameElement final : public LayoutModifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  FrameElement(View c, std::optional<double> w, std::optional<double> h, Alignment a)
      : LayoutModifier(std::move(c)), w_(w), h_(h), a_(a) {}
  std::string kind() const override { return "Frame"; }
  void expand(Node& n, Resolver& r) const override {
    // Set before the base class expands, and assigned even when h_ is empty, so a frame without a
    // height clears the value that was there instead of passing it on.
    r.proposedHeight = h_;
    LayoutModifier::expand(n, r);
  }
  bool sizesLike(const Element& old) const override {
    const auto& o = static_cast<const FrameElement&>(old);
    // The alignment is left out because it only shifts the child in place() and never enters a
    // size. The cast relies on the caller passing another FrameElement.
    return w_ == o.w_ && h_ == o.h_;
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    // A set dimension replaces the parent's proposal on its axis; an unset one lets the proposal
    // through.
    const Proposal childP{w_ ? w_ : p.width, h_ ? h_ : p.height};
    // With both dimensions set the child cannot influence the answer, so it is not measured here.
    if (w_ && h_) return {*w_, *h_};
    const base::Size c = measure(n.children[0], childP);
    return {w_.value_or(c.width), h_.value_or(c.height)};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    Node& c = n.children[0];
    // The child is offered the frame's final size but keeps the size it answers with. It may be
    // smaller or larger than r, and the alignment decides where the difference goes.
    const base::Size s = measure(c, {r.width(), r.height()});
    placeChild(c, aligned(s, r, a_));
  }
  bool describe(const Node&, std::string& line) const override {
    if (w_) line += " width=" + formatNumber(*w_);
    if (h_) line += " height=" + formatNumber(*h_);
    return true;
  }

 private:
  std::optional<double> w_, h_;
  Alignment a_;
};

// A frame with limits instead of exact dimensions. clampProposal decides what the child is
// offered, and resolve turns the child's answer into the frame's own size, each axis on its own.
class FlexFrameElement final : public LayoutModifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  FlexFrameElement(View c, FrameSpec s) : LayoutModifier(std::move(c)), s_(s) {}
  std::string kind() const override { return "Frame"; }
  bool sizesLike(const Element& old) const override {
    const FrameSpec& o = static_cast<const FlexFrameElement&>(old).s_;
    return s_.minWidth == o.minWidth && s_.idealWidth == o.idealWidth &&
           s_.maxWidth == o.maxWidth && s_.minHeight == o.minHeight &&
           s_.idealHeight == o.idealHeight && s_.maxHeight == o.maxHeight;
  }
  // Without a proposal the ideal is passed on as it stands, empty or not, and unclamped. Otherwise
  // the maximum is applied last and wins if the limits cross: 500 with limits 100 and 300 gives
  // 300.
  static std::optional<double> clampProposal(std::optional<double> p, std::optional<double> ideal,
                                             std::optional<double> mn, std::optional<double> mx) {
    if (!p) return ideal;
    double v = *p;
    if (mn) v = std::max(*mn, v);
    if (mx) v = std::min(*mx, v);
    return v;
  }
  static double resolve(double child, std::optional<double> p, std::optional<double> ideal,
                        std::optional<double> mn, std::optional<double> mx) {
    // An ideal alone does not size the frame. It only changes what the child is offered when the
    // parent proposes nothing.
    if (!mn && !mx) return child;
    const double proposed = p.value_or(ideal.value_or(child));
    double r = child;
    // A minimum alone lets the frame follow its child, cut to the proposal but not below the
    // minimum. With minimum 100 and proposal 200, a child of 50 gives 100 and a child of 300 gives
    // 200.
    if (mn) r = std::max(*mn, std::min(r, proposed));
    // A maximum makes the frame grow to the proposal: child 50, proposal 200, maximum 300 gives
    // 200. With both limits set the child drops out, and the result is the proposal held between
    // them.
    if (mx) r = std::min(*mx, std::max(r, proposed));
    return r;
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const Proposal childP{clampProposal(p.width, s_.idealWidth, s_.minWidth, s_.maxWidth),
                          clampProposal(p.height, s_.idealHeight, s_.minHeight, s_.maxHeight)};
    const base::Size c = measure(n.children[0], childP);
    // resolve gets the parent's own proposal, not the clamped one the child saw, since it applies
    // the limits itself.
    return {resolve(c.width, p.width, s_.idealWidth, s_.minWidth, s_.maxWidth),
            resolve(c.height, p.height, s_.idealHeight, s_.minHeight, s_.maxHeight)};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    Node& c = n.children[0];
    // The proposal here is the real size of r, so the ideals play no part. Clamping again keeps
    // the child within the maximum even when r is larger: 300 is offered in a 500 wide r with
    // maximum 300.
    const Proposal childP{clampProposal(r.width(), s_.idealWidth, s_.minWidth, s_.maxWidth),
                          clampProposal(r.height(), s_.idealHeight, s_.minHeight, s_.maxHeight)};
    const base::Size s = measure(c, childP);
    placeChild(c, aligned(s, r, s_.alignment));
  }
  bool describe(const Node&, std::string& line) const override {
    auto put = [&](const char* name, std::optional<double> v) {
      // Limits that are not set are left out, and an infinite one is written as a word.
      if (v) line += std::string(" ") + name + "=" + (std::isinf(*v) ? "inf" : formatNumber(*v));
    };
    put("minWidth", s_.minWidth), put("idealWidth", s_.idealWidth), put("maxWidth", s_.maxWidth);
    put("minHeight", s_.minHeight), put("idealHeight", s_.idealHeight),
        put("maxHeight", s_.maxHeight);
    return true;
  }

 private:
  FrameSpec s_;
};

class PaddingElement final : public LayoutModifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  PaddingElement(View c, EdgeInsets e) : LayoutModifier(std::move(c)), e_(e) {}
  std::string kind() const override { return "Padding"; }
  bool sizesLike(const Element& old) const override {
    return e_ == static_cast<const PaddingElement&>(old).e_;
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    const double h = e_.leading + e_.trailing, v = e_.top + e_.bottom;
    // An absent proposal stays absent, and insets larger than the proposal leave zero: 10 less 16
    // gives 0. Negative insets enlarge the offer, so 100 with insets summing to -20 becomes 120.
    auto shrink = [](std::optional<double> x, double by) -> std::optional<double> {
      if (!x) return x;
      return std::max(0.0, *x - by);
    };
    const base::Size c = measure(n.children[0], {shrink(p.width, h), shrink(p.height, v)});
    // Negative insets past the content's size leave no room, as a frame
    // takes a negative dimension: never a negative size.
    return {std::max(0.0, c.width + h), std::max(0.0, c.height + v)};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    const double h = e_.leading + e_.trailing, v = e_.top + e_.bottom;
    base::Rect inner{r.minX() + e_.leading, r.minY() + e_.top, std::max(0.0, r.width() - h),
                     std::max(0.0, r.height() - v)};
    if (h < 0 || v < 0) {
      // A padding that took no room: its content keeps its own size, placed
      // where the insets put it around the padding's middle.
      const base::Size c = measure(n.children[0], {inner.width(), inner.height()});
      // For example, insets of -30 on both sides of a child 40 wide make a padding of width 0.
      // With its middle at 100, the child starts at 100 + 10 - 30 = 80 and ends at 120, centred
      // again. Unequal insets shift it from there.
      if (c.width + h < 0)
        inner = {r.midX() - (c.width + h) / 2 + e_.leading, inner.minY(), c.width, inner.height()};
      // Builds on inner as the width step left it, so both corrections can apply together.
      if (c.height + v < 0)
        inner = {inner.minX(), r.midY() - (c.height + v) / 2 + e_.top, inner.width(), c.height};
    }
    placeChild(n.children[0], inner);
  }
  bool describe(const Node&, std::string& line) const override {
    if (e_.top == e_.leading && e_.top == e_.bottom && e_.top == e_.trailing) {
      line += " " + formatNumber(e_.top);
    } else {
      line += " top=" + formatNumber(e_.top) + " leading=" + formatNumber(e_.leading) +
              " bottom=" + formatNumber(e_.bottom) + " trailing=" + formatNumber(e_.trailing);
    }
    return true;
  }

 private:
  EdgeInsets e_;
};

class FixedSizeElement final : public LayoutModifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  FixedSizeElement(View c, bool h, bool v) : LayoutModifier(std::move(c)), h_(h), v_(v) {}
  std::string kind() const override { return "FixedSize"; }
  bool sizesLike(const Element& old) const override {
    const auto& o = static_cast<const FixedSizeElement&>(old);
    return h_ == o.h_ && v_ == o.v_;
  }
  // Drops the proposal on the fixed axes, so the child answers with the size it takes when offered
  // nothing there. Measuring and placing both go through this, which keeps their questions to the
  // child alike.
  Proposal adjust(Proposal p) const {
    if (h_) p.width.reset();
    if (v_) p.height.reset();
    return p;
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    return measure(n.children[0], adjust(p));
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    const base::Size s = measure(n.children[0], adjust({r.width(), r.height()}));
    // The child may be larger than r on a fixed axis and then sticks out evenly: 300 wide in 200
    // leaves 50 over on each side.
    placeChild(n.children[0], aligned(s, r, Alignment::center()));
  }

 private:
  bool h_, v_;
};

// Changes neither the size nor the place of its child; it only carries a number for the parent to
// read.
class PriorityElement final : public LayoutModifier {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  PriorityElement(View c, double p) : LayoutModifier(std::move(c)), p_(p) {}
  std::string kind() const override { return "LayoutPriority"; }
  double layoutPriority() const override { return p_; }
  // The parent's sizes hang on the priority (the stacks compare it).
  bool sizesLike(const Element& old) const override {
    return p_ == static_cast<const PriorityElement&>(old).p_;
  }

 private:
  double p_;
};

// children[primary] sizes the node; the other child is laid over or under it.
class OverlayElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  OverlayElement(View primary, View secondary, Alignment a, bool background)
      : primary_(std::move(primary)), secondary_(std::move(secondary)), a_(a), bg_(background) {}
  std::string kind() const override { return bg_ ? "Background" : "Overlay"; }
  // Index of the sizing child. It must agree with the order in which expand() pushes the children.
  int primary() const { return bg_ ? 1 : 0; }
  bool sizesLike(const Element& old) const override {
    // bg_ decides which child index is measured, so a change of it changes what the sizes rest on.
    // The alignment only moves the secondary child.
    return bg_ == static_cast<const OverlayElement&>(old).bg_;
  }
  void expand(Node& n, Resolver& r) const override {
    n.children.reserve(2);
    if (bg_) {
      // The background goes first in the list, yet the keys stay with the roles: "0" is the
      // primary and "1" the secondary in both branches.
      n.children.push_back(r.child(secondary_, n, "1"));
      n.children.push_back(r.child(primary_, n, "0"));
    } else {
      n.children.push_back(r.child(primary_, n, "0"));
      n.children.push_back(r.child(secondary_, n, "1"));
    }
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    // The secondary child is not asked, so however large it is, it cannot change the layout around
    // this node.
    return measure(n.children[primary()], p);
  }
  bool describe(const Node&, std::string&) const override { return true; }
  std::optional<double> firstBaseline(const Node& n) const override {
    const Node& c = n.children[primary()];
    return c.element->firstBaseline(c);
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    placeChild(n.children[primary()], r);
    Node& s = n.children[1 - primary()];
    // The secondary child is offered the primary's area but may answer with a larger size, in
    // which case it reaches past r.
    placeChild(s, aligned(measure(s, {r.width(), r.height()}), r, a_));
  }

 private:
  View primary_, secondary_;
  Alignment a_;
  bool bg_;
};

}  // namespace

View View::frame(std::optional<double> w, std::optional<double> h, Alignment a) const {
  // Like the other modifiers here, this wraps the view in a new element, so the order of calls
  // matters. Padding of 8 on all sides around a 100 by 50 frame measures 116 by 66, while the same
  // frame around the padding measures 100 by 50.
  return make<FrameElement>(*this, w, h, a);
}

View View::frame(FrameSpec spec) const {
  return make<FlexFrameElement>(*this, spec);
}

View View::padding(EdgeInsets e) const {
  return make<PaddingElement>(*this, e);
}

View View::fixedSize(bool h, bool v) const {
  return make<FixedSizeElement>(*this, h, v);
}

View View::layoutPriority(double p) const {
  return make<PriorityElement>(*this, p);
}

View View::overlay(View content, Alignment a) const {
  return make<OverlayElement>(*this, std::move(content), a, false);
}

View View::background(View content, Alignment a) const {
  // This view stays the primary child, as in overlay(); the flag only puts the content beneath it.
  return make<OverlayElement>(*this, std::move(content), a, true);
}

}  // namespace ui
