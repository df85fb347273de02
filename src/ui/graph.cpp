// The graph a hosting view keeps between passes (state, animations and
// callbacks by identity), animated values, keys, and the defaults of every
// element.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ui/element_support.h"

namespace ui {

// --- Keys ---

std::string Key::description() const {
  // The last branch takes whatever the others leave, so a new alternative in the variant needs a
  // branch of its own unless formatRect can take it.
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return "none";
        else if constexpr (std::is_same_v<T, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return std::to_string(v);
        else if constexpr (std::is_same_v<T, double>)
          return formatNumber(v);
        else if constexpr (std::is_same_v<T, std::string>)
          return v;
        else
          return formatRect(v);
      },
      v_);
}

bool DragItem::hasType(const std::string& type) const {
  return std::any_of(representations.begin(), representations.end(),
                     [&](const auto& r) { return r.first == type; });
}

// Splits a flat list into providers: a type the current provider already has starts the next one.
// Types A, B, A give two providers, {A, B} and {A}, so the order of the list matters.
DragItem DragItem::withData(std::vector<std::pair<std::string, std::string>> representations) {
  DragItem item{std::move(representations)};
  std::vector<std::string> types;  // of the item being filled
  for (const auto& [type, data] : item.representations) {
    if (item.itemProviders.empty() || std::find(types.begin(), types.end(), type) != types.end()) {
      item.itemProviders.emplace_back();
      types.clear();
    }
    item.itemProviders.back().registerData(type, data);
    types.push_back(type);
  }
  return item;
}

std::vector<platform::ItemProvider> DropInfo::itemProviders(
    const std::vector<std::string>& types) const {
  // Providers keep their order, and one that conforms to several of the types is still added once.
  // An empty `types` gives an empty result.
  std::vector<platform::ItemProvider> out;
  for (const platform::ItemProvider& provider : item.itemProviders)
    if (std::any_of(types.begin(), types.end(), [&](const std::string& type) {
          return provider.hasItemConformingToTypeIdentifier(type);
        }))
      out.push_back(provider);
  return out;
}

// --- Animated values ---

namespace {
// `t` is not clamped: from 10 to 20, a progress of 1.1 gives 21.
base::Rect lerpRect(const base::Rect& a, const base::Rect& b, double t) {
  return {a.origin.x + (b.origin.x - a.origin.x) * t, a.origin.y + (b.origin.y - a.origin.y) * t,
          a.size.width + (b.size.width - a.size.width) * t,
          a.size.height + (b.size.height - a.size.height) * t};
}
Params lerpParams(const Params& a, const Params& b, double t) {
  Params out = b;
  // Lists of different lengths have no matching values to blend, so the target shows at once.
  if (a.count != b.count) return b;
  for (int i = 0; i < b.count; ++i) out.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
  return out;
}
}  // namespace

template <>
base::Rect Animated<base::Rect>::value(double now) const {
  if (!animation) return to;
  const double e = now - start;
  // From the duration on, the target itself is returned, so the end is exact whatever the curve
  // gives there.
  if (e >= animation->duration()) return to;
  return lerpRect(from, to, animation->progress(e));
}

template <>
Params Animated<Params>::value(double now) const {
  if (!animation) return to;
  const double e = now - start;
  if (e >= animation->duration()) return to;
  return lerpParams(from, to, animation->progress(e));
}

double Graph::now() {
  return currentMediaTime();
}

void Graph::invalidate(std::optional<Animation> animation) {
  // A change without an animation leaves one already pending in place; among several given before
  // a pass, the last wins.
  if (animation) pendingAnimation = animation;
  const bool was = dirty;
  dirty = true;
  wholeDirty = true;
  // Called only when the graph turns dirty, so many changes before a pass ask for one update. The
  // flags are set first, so the callback already sees them.
  if (!was && onInvalidate) onInvalidate();
}

// Leaves `wholeDirty` alone, which lets the hosting view try to resolve just the noted scopes.
void Graph::invalidateScope(const std::string& id, std::optional<Animation> animation) {
  if (animation) pendingAnimation = animation;
  const bool was = dirty;
  dirty = true;
  // Kept even when the whole tree is due: a kept subtree holding the view
  // must then be evaluated again.
  if (std::find(dirtyScopes.begin(), dirtyScopes.end(), id) == dirtyScopes.end())
    dirtyScopes.push_back(id);
  if (!was && onInvalidate) onInvalidate();
}

// --- Element defaults ---

void Element::expand(Node&, Resolver&) const {}

// A leaf takes what it is offered, with 0 for an open side: no width and height 40 give 0 x 40.
// With children, only the first one is measured.
base::Size Element::sizeThatFits(Node& node, Proposal p) const {
  if (node.children.empty()) return {p.width.value_or(0), p.height.value_or(0)};
  return measure(node.children.front(), p);
}

// Each child gets the same rectangle, so an element that lays children out side by side must
// override this.
void Element::place(Node& node, base::Rect rect) const {
  node.frame = rect;
  for (Node& c : node.children) c.element->place(c, rect);
}

void Element::render(const Node& node, RenderContext& rc) const {
  rc.renderChildren(node);
}

std::optional<double> Element::firstBaseline(const Node& n) const {
  for (const Node& c : n.children)
    if (auto b = c.element->firstBaseline(c)) return b;
  return std::nullopt;
}

// False means no line of its own in the layout dump: its children are printed at its depth, and
// what was added to the string goes on to them.
bool Element::describe(const Node&, std::string&) const {
  return false;
}

void Element::describePresentation(const Node& n, const Graph& g, double now,
                                   std::string& line) const {
  auto it = g.slots.find(n.id);
  if (it == g.slots.end() || !it->second.laidOut) return;
  const Params p = it->second.params.value(now);
  // Only values still on their way are printed; once they reach the node's own, the dump shows
  // nothing extra.
  if (p == n.params || p.count == 0) return;
  line += " presented=(";
  for (int i = 0; i < p.count; ++i) line += (i ? ", " : "") + formatNumber(p.v[i]);
  line += ")";
}

// Parents should measure through here, not by sizeThatFits, so that each node answers an offer
// once. The kept sizes are also the record of the last layout's offers, which
// HostingView::settlingNode replays; they must be cleared before a node is to measure afresh.
base::Size measure(Node& node, Proposal p) {
  if (const base::Size* kept = node.sizes.find(p)) return *kept;
  const base::Size s = node.element->sizeThatFits(node, p);
  node.sizes.add(p, s);
  return s;
}

namespace detail {

std::shared_ptr<void> stateSlot(Graph& graph, const std::string& id,
                                const std::function<std::shared_ptr<void>()>& makeBox,
                                std::function<void()>& invalidate) {
  // The view asking is mostly the one being expanded (a view keeping state
  // under another identity is looked up).
  Slot& slot = graph.expanding && graph.expanding->slot && graph.expanding->id == id
                   ? Resolver::slotOf(*graph.expanding)
                   : graph.slots[id];
  // Made once per slot, so state outlives new evaluations of the body. When the hosting view
  // erases the slot of a view that is gone, the next request makes a new box.
  if (!slot.state) slot.state = makeBox();
  // The callback may outlive the graph, and then does nothing. The graph must be owned by a
  // shared_ptr, or the weak pointer is empty from the start.
  std::weak_ptr<Graph> weak = graph.weak_from_this();
  invalidate = [weak, id] {
    // The animation is read when the state changes, not when this callback is made.
    if (auto g = weak.lock()) g->invalidateScope(id, currentAnimation());
  };
  return slot.state;
}

}  // namespace detail

}  // namespace ui
