// Containers of the declarative kit: groups, stacks, grids,
// conditions, buttons, geometry readers, stateful views and representable
// views, and the builders that make them.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ui/element_support.h"
#include "ui/renderer.h"

namespace ui {

namespace {

// --- Containers ---

class GroupElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  explicit GroupElement(std::vector<View> items) : items_(std::move(items)) {}
  std::string kind() const override { return "Group"; }
  bool sizesLike(const Element&) const override { return true; }
  const std::vector<View>* groupItems() const override { return &items_; }
  // Outside a stack a group behaves as a vertical stack of its items.
  void expand(Node& n, Resolver& r) const override {
    n.children.reserve(items_.size());  // groups inside may add more
    for (std::size_t i = 0; i < items_.size(); ++i)
      r.append(n.children, items_[i], n, std::to_string(i));
  }
  // Each child is offered the whole proposal and the largest width and height win, so children lie
  // over one another: 40 by 10 and 20 by 30 give 40 by 30.
  base::Size sizeThatFits(Node& n, Proposal p) const override {
    base::Size s;
    for (Node& c : n.children) {
      const base::Size cs = measure(c, p);
      s.width = std::max(s.width, cs.width);
      s.height = std::max(s.height, cs.height);
    }
    return s;
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    // Children are measured again against the final rectangle, which may differ from the proposal
    // that sizeThatFits saw.
    for (Node& c : n.children) placeChild(c, aligned(measure(c, {r.width(), r.height()}), r, {}));
  }

 private:
  std::vector<View> items_;
};

// One class serves all three stacks. The h and v kinds share their code by working in main and
// cross extents, which main(), cross() and prop() translate to and from width and height. The z
// kind only overlays its children, so sizeThatFits and place handle it first and return before any
// space is shared out.
class StackElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  enum class Kind { h, v, z };
  StackElement(Kind k, StackSpec s, std::vector<View> children)
      : k_(k), s_(s), children_(std::move(children)) {}
  std::string kind() const override {
    return k_ == Kind::h ? "HStack" : k_ == Kind::v ? "VStack" : "ZStack";
  }
  bool sizesLike(const Element& old) const override {
    // The cast is unchecked, so `old` must be a StackElement; comparing k_ tells the three kinds
    // apart.
    const auto& o = static_cast<const StackElement&>(old);
    return k_ == o.k_ && s_.spacing == o.s_.spacing;
  }
  void expand(Node& n, Resolver& r) const override {
    // The axis is set before the children are appended, because they are resolved with this node
    // as their parent. A z stack clears it, so an axis already in the environment does not carry
    // on to its children.
    if (k_ != Kind::z)
      n.env.stackAxis = k_ == Kind::h ? Axis::horizontal : Axis::vertical;
    else
      n.env.stackAxis.reset();
    n.children.reserve(children_.size());  // groups inside may add more
    for (std::size_t i = 0; i < children_.size(); ++i)
      r.append(n.children, children_[i], n, std::to_string(i));
  }

  // Main and cross extents of a size or proposal.
  double main(base::Size s) const { return k_ == Kind::h ? s.width : s.height; }
  double cross(base::Size s) const { return k_ == Kind::h ? s.height : s.width; }
  // The inverse of main() and cross(): it puts the two extents back as width and height. A nullopt
  // stays open in whichever dimension it lands.
  Proposal prop(std::optional<double> m, std::optional<double> c) const {
    return k_ == Kind::h ? Proposal{m, c} : Proposal{c, m};
  }

  // Sizes of the children for a main-axis proposal, as the framework's
  // stacks share space. Children go in tiers: higher layout priority first,
  // and within a priority those that stop growing before those that grow
  // without end (spacers, stretched frames), which take what the others
  // leave. Within a tier the least flexible child goes first, offered an
  // equal share of what is left once the children of later tiers have their
  // minimums set aside.
  std::vector<base::Size> distribute(Node& n, std::optional<double> mainP,
                                     std::optional<double> crossP) const {
    const std::size_t count = n.children.size();
    std::vector<base::Size> sizes(count);
    if (count == 0) return sizes;
    const double spacing = s_.spacing * static_cast<double>(count - 1);
    // With no main extent there is nothing to share, so each child is asked for its size with that
    // dimension left open. The sizes returned never include the spacing; callers add it between
    // children.
    if (!mainP) {
      for (std::size_t i = 0; i < count; ++i)
        sizes[i] = measure(n.children[i], prop(std::nullopt, crossP));
      return sizes;
    }
    struct Child {
      double lo = 0, flex = 0, priority = 0;
      bool unbounded = false;
    };
    std::vector<Child> info(count);
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Probes each child at 0 and at infinity to learn its smallest and largest main extent. With
    // the final offer below, that makes three measurements per child on every call. A child that
    // answers 50 both times has a flex of 0; one that answers infinity is unbounded.
    for (std::size_t i = 0; i < count; ++i) {
      Node& c = n.children[i];
      const double lo = main(measure(c, prop(0.0, crossP)));
      const double hi = main(measure(c, prop(infinity, crossP)));
      info[i] = {lo, hi - lo, c.element->layoutPriority(), !std::isfinite(hi)};
    }
    auto sameTier = [&](std::size_t a, std::size_t b) {
      return info[a].priority == info[b].priority && info[a].unbounded == info[b].unbounded;
    };
    // Sorts indices rather than children, so `sizes` stays in child order. The sort is stable, so
    // equally flexible children are served in the order they were declared.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (info[a].priority != info[b].priority) return info[a].priority > info[b].priority;
      if (info[a].unbounded != info[b].unbounded) return !info[a].unbounded;
      return info[a].flex < info[b].flex;
    });
    // Take 300 points, a spacing of 10 and three children of one priority: one fixed at 50, one
    // that grows from 20 to 200, and a spacer of at least 8. After spacing 280 remain. The first
    // is offered (280 - 8) / 2 = 136 and takes 50, the second is offered 230 - 8 = 222 and takes
    // 200, and the spacer gets the last 30.
    double remaining = std::max(0.0, *mainP - spacing);
    double laterMin = 0;  // the minimums of the tiers after the current one
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = order[k];
      // Counts this child and those of its tier still to come. Sorting has put each tier's
      // children side by side, so the scan can stop at the first that differs.
      std::size_t tierLeft = 1;
      while (k + tierLeft < count && sameTier(i, order[k + tierLeft])) ++tierLeft;
      // Only at the first child of a tier does k + tierLeft mark where the later tiers begin, and
      // the sum then holds for the whole tier. It is recomputed from zero because the minimums of
      // the tier just entered are no longer set aside.
      if (k == 0 || !sameTier(order[k - 1], i)) {
        laterMin = 0;
        for (std::size_t j = k + tierLeft; j < count; ++j) laterMin += info[order[j]].lo;
      }
      const double share = std::max(0.0, remaining - laterMin) / static_cast<double>(tierLeft);
      sizes[i] = measure(n.children[i], prop(share, crossP));
      // A child may take more than it was offered. Holding the rest at 0 means those after it are
      // offered nothing rather than a negative extent.
      remaining = std::max(0.0, remaining - main(sizes[i]));
    }
    return sizes;
  }

  base::Size sizeThatFits(Node& n, Proposal p) const override {
    if (k_ == Kind::z) {
      base::Size s;
      for (Node& c : n.children) {
        const base::Size cs = measure(c, p);
        s.width = std::max(s.width, cs.width), s.height = std::max(s.height, cs.height);
      }
      return s;
    }
    const auto mainP = k_ == Kind::h ? p.width : p.height;
    const auto crossP = k_ == Kind::h ? p.height : p.width;
    const auto sizes = distribute(n, mainP, crossP);
    // The empty case is tested first because size() - 1 is unsigned and would wrap to a huge
    // number.
    double m = sizes.empty() ? 0 : s_.spacing * (sizes.size() - 1), c = 0;
    for (const auto& s : sizes) m += main(s), c = std::max(c, cross(s));
    // The tallest child is not enough here. A child 20 high with its baseline at 16 beside one 30
    // high with its baseline at 10 needs 16 above and 20 below, 36 in all.
    if (alignsBaselines()) {
      // As tall as the children stand out above and below the common baseline.
      const auto b = baselines(n, sizes);
      double above = 0, below = 0;
      for (std::size_t i = 0; i < sizes.size(); ++i)
        above = std::max(above, b[i]), below = std::max(below, sizes[i].height - b[i]);
      c = above + below;
    }
    return k_ == Kind::h ? base::Size{m, c} : base::Size{c, m};
  }

  bool alignsBaselines() const {
    return k_ == Kind::h && s_.alignment.vertical == VerticalAlignment::firstTextBaseline;
  }
  // Each child's first baseline from its top at its size (a child without
  // text: its bottom), found by placing it there.
  std::vector<double> baselines(Node& n, const std::vector<base::Size>& sizes) const {
    // Placing at the origin makes the baseline read as a distance from the child's top. It also
    // overwrites the children's frames, so place() must call this before it gives them their real
    // slots.
    std::vector<double> out(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      Node& c = n.children[i];
      placeChild(c, {0, 0, sizes[i].width, sizes[i].height});
      out[i] = c.element->firstBaseline(c).value_or(sizes[i].height);
    }
    return out;
  }

  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    if (k_ == Kind::z) {
      for (Node& c : n.children)
        placeChild(c, aligned(measure(c, {r.width(), r.height()}), r, s_.alignment));
      return;
    }
    const bool h = k_ == Kind::h;
    // Space is shared out anew for the rectangle actually granted, since the sizes found in
    // sizeThatFits belong to a proposal that may have been different.
    const auto sizes = distribute(n, h ? r.width() : r.height(), h ? r.height() : r.width());
    double cursor = h ? r.minX() : r.minY();
    std::vector<double> b;
    if (alignsBaselines()) b = baselines(n, sizes);
    // The lowest baseline becomes the common one, and the other children move down to meet it:
    // with baselines at 16 and 10, the second child starts 6 below the top. The list is empty for
    // every other alignment, which is also how the loop below tells the cases apart.
    const double baseline = b.empty() ? 0 : *std::max_element(b.begin(), b.end());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const base::Size s = sizes[i];
      base::Rect slot;
      if (h) {
        double y = r.minY();
        if (s_.alignment.vertical == VerticalAlignment::center)
          y = r.midY() - s.height / 2;
        else if (s_.alignment.vertical == VerticalAlignment::bottom)
          y = r.maxY() - s.height;
        else if (!b.empty())
          y = r.minY() + baseline - b[i];
        slot = {cursor, y, s.width, s.height};
        cursor += s.width + s_.spacing;
      } else {
        // Leading is the starting value, so only center and trailing need a case. The slot keeps
        // the child's own width; the stack does not stretch children across.
        double x = r.minX();
        if (s_.alignment.horizontal == HorizontalAlignment::center)
          x = r.midX() - s.width / 2;
        else if (s_.alignment.horizontal == HorizontalAlignment::trailing)
          x = r.maxX() - s.width;
        slot = {x, cursor, s.width, s.height};
        cursor += s.height + s_.spacing;
      }
      placeChild(n.children[i], slot);
    }
  }
  bool describe(const Node&, std::string& line) const override {
    if (k_ != Kind::z) line += " spacing=" + formatNumber(s_.spacing);
    return true;
  }

 private:
  Kind k_;
  StackSpec s_;
  std::vector<View> children_;
};

// Lays children out in order: child i goes to track i % nt on line i / nt, where nt is the number
// of tracks. Track sizes come from the cross extent alone, while a line is as deep as its largest
// child. Both sizeThatFits and place go through plan(), so they follow the same rules, each for
// its own extent.
class GridElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  // `vertical`: items flow in rows under fixed columns (LazyVGrid); else in
  // columns along fixed rows (LazyHGrid).
  GridElement(bool vertical, std::vector<GridItem> tracks, double spacing, std::vector<View> c)
      : vertical_(vertical),
        tracks_(std::move(tracks)),
        spacing_(spacing),
        children_(std::move(c)) {}
  std::string kind() const override { return vertical_ ? "LazyVGrid" : "LazyHGrid"; }
  bool sizesLike(const Element& old) const override {
    // `old` must be a GridElement, as the cast is not checked. Giving std::equal both ends of both
    // lists makes a different number of tracks count as a difference instead of reading past the
    // shorter one.
    const auto& o = static_cast<const GridElement&>(old);
    return vertical_ == o.vertical_ && spacing_ == o.spacing_ &&
           std::equal(tracks_.begin(), tracks_.end(), o.tracks_.begin(), o.tracks_.end(),
                      [](const GridItem& a, const GridItem& b) {
                        return a.kind == b.kind && a.size == b.size && a.minimum == b.minimum &&
                               a.maximum == b.maximum && a.spacing == b.spacing;
                      });
  }
  void expand(Node& n, Resolver& r) const override {
    n.env.stackAxis.reset();
    n.children.reserve(children_.size());  // groups inside may add more
    for (std::size_t i = 0; i < children_.size(); ++i)
      r.append(n.children, children_[i], n, std::to_string(i));
  }
  // Cross-axis sizes of the tracks for a cross proposal.
  std::vector<double> trackSizes(std::optional<double> crossP) const {
    return gridTrackSizes(tracks_, crossP);
  }
  // `tracks` holds cross extents and `lines` main extents, one per row of a vertical grid or
  // column of a horizontal one; `sizes` holds one measured size per child, in child order.
  struct Plan {
    std::vector<double> tracks, lines;
    std::vector<base::Size> sizes;
  };
  Plan plan(Node& n, std::optional<double> crossP) const {
    Plan p;
    p.tracks = trackSizes(crossP);
    // Held to at least 1 so the divisions below work without tracks; each child then has a line to
    // itself and a track extent of 0.
    const std::size_t nt = std::max<std::size_t>(1, tracks_.size());
    const std::size_t count = n.children.size();
    // Rounds up so a partly filled last line counts: 7 children in 3 tracks need (7 + 2) / 3 = 3
    // lines.
    p.lines.assign((count + nt - 1) / nt, 0);
    p.sizes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const double track = p.tracks.empty() ? 0 : p.tracks[i % nt];
      // The child is held to its track's extent but left open along the flow, so its answer can
      // decide how deep the line is.
      const base::Size s = measure(
          n.children[i], vertical_ ? Proposal{track, std::nullopt} : Proposal{std::nullopt, track});
      p.sizes[i] = s;
      p.lines[i / nt] = std::max(p.lines[i / nt], vertical_ ? s.height : s.width);
    }
    return p;
  }
  base::Size sizeThatFits(Node& n, Proposal prop) const override {
    const Plan p = plan(n, vertical_ ? prop.width : prop.height);
    double cross = 0, main = 0;
    // Gaps count only between tracks, so the last track's spacing is ignored here, as it is in
    // gridTrackSizes.
    for (std::size_t i = 0; i < p.tracks.size(); ++i)
      cross += p.tracks[i] + (i + 1 < p.tracks.size() ? tracks_[i].spacing : 0);
    for (std::size_t i = 0; i < p.lines.size(); ++i) main += p.lines[i] + (i ? spacing_ : 0);
    return vertical_ ? base::Size{cross, main} : base::Size{main, cross};
  }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    const Plan p = plan(n, vertical_ ? r.width() : r.height());
    const std::size_t nt = std::max<std::size_t>(1, tracks_.size());
    // Starts are running sums from the grid's own corner: tracks of 50 and 80 with a spacing of 10
    // start at 0 and 60. The spacing added after the last one has no effect, because no start is
    // read from it.
    std::vector<double> trackStart(p.tracks.size()), lineStart(p.lines.size());
    double at = 0;
    for (std::size_t i = 0; i < p.tracks.size(); ++i)
      trackStart[i] = at, at += p.tracks[i] + tracks_[i].spacing;
    at = 0;
    for (std::size_t i = 0; i < p.lines.size(); ++i) lineStart[i] = at, at += p.lines[i] + spacing_;
    for (std::size_t i = 0; i < n.children.size(); ++i) {
      const std::size_t t = i % nt, l = i / nt;
      const double track = p.tracks.empty() ? 0 : p.tracks[t];
      base::Rect cell =
          vertical_
              ? base::Rect(r.minX() + trackStart[t], r.minY() + lineStart[l], track, p.lines[l])
              : base::Rect(r.minX() + lineStart[l], r.minY() + trackStart[t], p.lines[l], track);
      // Reuses the size measured in plan() and centres it, so a child smaller than its cell is not
      // stretched to fill it.
      placeChild(n.children[i], aligned(p.sizes[i], cell, Alignment::center()));
    }
  }
  bool describe(const Node&, std::string& line) const override {
    line += " tracks=" + std::to_string(tracks_.size()) + " spacing=" + formatNumber(spacing_);
    return true;
  }

 private:
  bool vertical_;
  std::vector<GridItem> tracks_;
  double spacing_;
  std::vector<View> children_;
};

// Only the branch chosen by the condition becomes a child; the other is held but never resolved.
// The branches are resolved under different names, \"then\" and \"else\", so a node from one is
// not named like a node from the other.
class ConditionalElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  ConditionalElement(bool c, View t, View e) : c_(c), t_(std::move(t)), e_(std::move(e)) {}
  std::string kind() const override { return "If"; }
  bool sizesLike(const Element&) const override { return true; }
  void expand(Node& n, Resolver& r) const override {
    n.children.push_back(r.child(c_ ? t_ : e_, n, c_ ? "then" : "else"));
  }
  bool isEmpty() const override { return (c_ ? t_ : e_).isEmpty(); }

 private:
  bool c_;
  View t_, e_;
};

class ButtonElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  ButtonElement(std::function<void()> action, View label)
      : action_(std::move(action)), label_(std::move(label)) {}
  std::string kind() const override { return "Button"; }
  bool sizesLike(const Element&) const override { return true; }
  bool isButton() const override { return true; }
  // Points into this element, so the pointer is good only while the element lives.
  const std::function<void()>* tapAction() const override { return &action_; }
  void expand(Node& n, Resolver& r) const override {
    // The pressed state is kept in the graph as a node id, not in the element. A disabled button
    // is never styled as pressed, even when its id is the one recorded there.
    const bool pressed = r.graph().pressed == n.id && !n.env.disabled;
    // The style is a function that turns the label into the view to show, so it is the styled view
    // that becomes the child. Without a style in the environment the plain one steps in.
    const ButtonStyle style = n.env.buttonStyle ? n.env.buttonStyle : PlainButtonStyle();
    n.children.push_back(r.child(style(label_, pressed), n, "label"));
  }
  bool describe(const Node& n, std::string& line) const override {
    if (n.env.disabled) line += " disabled";
    return true;
  }

 private:
  std::function<void()> action_;
  View label_;
};

// Its content depends on where it lands, so it is built after layout
// (resolveGeometryReaders) with the animation in force where the reader stands.
class GeometryReaderElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  explicit GeometryReaderElement(std::function<View(GeometryProxy)> content)
      : content_(std::move(content)) {}
  std::string kind() const override { return "GeometryReader"; }
  bool sizesLike(const Element&) const override { return true; }
  bool isGeometryReader() const override { return true; }
  // Adds no children, only raises the flag that content is still to be built; buildContent does
  // that once the node has its frame.
  void expand(Node&, Resolver& r) const override { r.hasGeometryReaders = true; }
  // Takes all it is offered, with 10 standing in for an open dimension. An infinite offer is
  // returned as infinite, which a stack reads as unbounded, so the reader is served after the
  // bounded children of its priority.
  base::Size sizeThatFits(Node&, Proposal p) const override {
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  bool describe(const Node&, std::string&) const override { return true; }
  // Needs n.frame to be final, since the content is built from its size and position. The override
  // is saved and put back because the resolver is shared, and what it resolves next must not
  // inherit this node's animation.
  void buildContent(Node& n, Resolver& r) const override {
    const GeometryProxy proxy{{n.frame.width(), n.frame.height()}, n.frame};
    const Resolver::Override saved = r.override;
    r.override = {true, n.animation};
    if (content_) r.append(n.children, content_(proxy), n, "content");
    r.override = saved;
    // The layout pass has already gone by, so the new children are measured and placed here, each
    // against the full frame from its top leading corner.
    for (Node& c : n.children)
      placeChild(c, aligned(measure(c, {n.frame.width(), n.frame.height()}), n.frame,
                            Alignment::topLeading()));
  }

 private:
  std::function<View(GeometryProxy)> content_;
};

class StatefulElement final : public Element {
 public:
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  explicit StatefulElement(std::function<View(Graph&, const std::string&)> body)
      : body_(std::move(body)) {}
  std::string kind() const override { return "State"; }
  bool sizesLike(const Element&) const override { return true; }
  void expand(Node& n, Resolver& r) const override {
    // Counts body runs in the graph. The body is given the node's id along with the graph, which
    // lets it find what the graph keeps for this node.
    ++r.graph().bodies;
    n.children.push_back(r.child(body_(r.graph(), n.id), n, "body"));
  }

 private:
  std::function<View(Graph&, const std::string&)> body_;
};

// A native view placed by declarative content (a subview of the hosting
// view, at the node's frame) is drawn at the node's place in the drawing
// order: content declared before it lies beneath it (a glass blurs it),
// content declared after it stands on it.
class RepresentableElement final : public Element {
 public:
  // Its look is the native view's, which the window's layers tell (a window
  // whose layers changed is drawn whole): the key names the view.
  bool appendDrawKey(const Node& n, std::string& key) const override {
    const NativeView* v = nativeOf(n);
    // Appends the bytes of the pointer itself, not of the view. A node without a view adds a null
    // of the same length.
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
    return true;
  }
  RepresentableElement(std::function<std::shared_ptr<NativeView>()> make,
                       std::function<void(NativeView&)> update)
      : make_(std::move(make)), update_(std::move(update)) {}
  std::string kind() const override { return "Representable"; }
  void render(const Node& n, RenderContext& rc) const override {
    if (const NativeView* v = nativeOf(n)) drawLayerTree(rc.cr, *v->layer(), rc.now);
  }
  double radiusReadBeneath(const Node& n) const override {
    const NativeView* v = nativeOf(n);
    // A missing or hidden view reads nothing beneath it, hence 0.
    return v && !v->isHidden() ? v->radiusBlurredBeneath() : 0;
  }
  bool sizesLike(const Element&) const override { return true; }
  base::Size sizeThatFits(Node&, Proposal p) const override {
    // Fills a finite offer and counts an open or infinite one as 0: an offer of 120 by nullopt
    // gives 120 by 0. In a stack both probes therefore answer 0, so it ranks as having no flex,
    // yet it takes the whole share it is then offered.
    auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 0.0; };
    return {finite(p.width), finite(p.height)};
  }
  const std::function<std::shared_ptr<NativeView>()>* makeNative() const override { return &make_; }
  // Null when there is no update callback, because calling an empty std::function throws.
  const std::function<void(NativeView&)>* updateNative() const override {
    return update_ ? &update_ : nullptr;
  }

 private:
  // Nodes drawn going out have no slot: their view went with them.
  static const NativeView* nativeOf(const Node& n) {
    return n.slot ? n.slot->native.get() : nullptr;
  }

  std::function<std::shared_ptr<NativeView>()> make_;
  std::function<void(NativeView&)> update_;
};

}  // namespace

View HStack(StackSpec spec, std::vector<View> children) {
  return make<StackElement>(StackElement::Kind::h, spec, std::move(children));
}

View HStack(std::vector<View> children) {
  return HStack(StackSpec{}, std::move(children));
}

View VStack(StackSpec spec, std::vector<View> children) {
  return make<StackElement>(StackElement::Kind::v, spec, std::move(children));
}

View VStack(std::vector<View> children) {
  return VStack(StackSpec{}, std::move(children));
}

View ZStack(Alignment a, std::vector<View> children) {
  // The spacing is 0 because a z stack never reads it; only the alignment matters.
  return make<StackElement>(StackElement::Kind::z, StackSpec{0, a}, std::move(children));
}

View ZStack(std::vector<View> children) {
  return ZStack(Alignment::center(), std::move(children));
}

View LazyVGrid(std::vector<GridItem> columns, double spacing, std::vector<View> children) {
  // The flag selects rows flowing under fixed columns, so the tracks are widths here and heights
  // in LazyHGrid.
  return make<GridElement>(true, std::move(columns), spacing, std::move(children));
}

View LazyHGrid(std::vector<GridItem> rows, double spacing, std::vector<View> children) {
  return make<GridElement>(false, std::move(rows), spacing, std::move(children));
}

View Group(std::vector<View> children) {
  return make<GroupElement>(std::move(children));
}

View If(bool c, View t, View e) {
  return make<ConditionalElement>(c, std::move(t), std::move(e));
}

View Button(std::function<void()> action, View label) {
  return make<ButtonElement>(std::move(action), std::move(label));
}

View GeometryReader(std::function<View(GeometryProxy)> content) {
  return make<GeometryReaderElement>(std::move(content));
}

View Representable(std::function<std::shared_ptr<NativeView>()> m,
                   std::function<void(NativeView&)> u) {
  return make<RepresentableElement>(std::move(m), std::move(u));
}

ButtonStyle PlainButtonStyle() {
  return [](View label, bool pressed) { return pressed ? label.opacity(0.75) : label; };
}

ButtonStyle LinkButtonStyle() {
  return [](View label, bool pressed) {
    // The colour is applied before the dimming, so a pressed link fades in its link colour.
    const View link = label.foregroundColor(DynamicColor::link());
    return pressed ? link.opacity(0.75) : link;
  };
}

// Takes fixed tracks and gaps off the extent and splits the rest evenly. For 300 points, a fixed
// track of 100, two flexible ones and gaps of 10, it leaves 300 - 120 = 180, or 90 each. If both
// have a maximum of 60 they stay at 60, and the 60 points left over are not handed out again.
std::vector<double> gridTrackSizes(const std::vector<GridItem>& tracks,
                                   std::optional<double> crossP) {
  std::vector<double> sizes(tracks.size());
  double fixed = 0;
  int flexible = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (i + 1 < tracks.size()) fixed += tracks[i].spacing;
    if (tracks[i].kind == GridItem::Kind::fixed)
      fixed += tracks[i].size;
    else
      ++flexible;
  }
  // An open or infinite extent leaves nothing to split, so flexible tracks fall back to their
  // minimum.
  const double avail = crossP && std::isfinite(*crossP) ? std::max(0.0, *crossP - fixed) : 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const GridItem& t = tracks[i];
    // The upper bound is raised to the minimum when it lies below it, since std::clamp is
    // undefined for bounds in the wrong order. Minimums can therefore make the tracks wider
    // together than the extent given.
    sizes[i] = t.kind == GridItem::Kind::fixed
                   ? t.size
                   : std::clamp(flexible ? avail / flexible : 0.0, t.minimum,
                                std::max(t.minimum, t.maximum));
  }
  return sizes;
}

namespace detail {

// Lets code outside this unit build a StatefulElement, whose class is local to it.
View makeStateful(std::function<View(Graph&, const std::string&)> body) {
  return make<StatefulElement>(std::move(body));
}

}  // namespace detail

}  // namespace ui
