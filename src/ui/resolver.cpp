// Resolving a view value into its node tree, and drawing nodes.

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <typeinfo>
#include <utility>

#include "ui/element_support.h"
#include "ui/outline.h"

namespace ui {

// --- Resolver ---

namespace {

// Environments that size a node alike: what measuring reads (colours,
// button styles and the disabled look do not change a size; a button
// style's label is compared as a child).
bool sizesAlike(const Environment& a, const Environment& b) {
  return a.font == b.font && a.lineLimit == b.lineLimit && a.truncation == b.truncation &&
         a.minimumScaleFactor == b.minimumScaleFactor && a.lineSpacing == b.lineSpacing &&
         a.textAlignment == b.textAlignment && a.stackAxis == b.stackAxis;
}

// Whether `n`, just made where `old` stood, sizes as `old` did: an element
// that sizes alike, in an environment that sizes alike, over the same
// children, each of which kept its own sizes.
bool sizesAsBefore(const Node& n, const Node& old) {
  if (old.sizes.empty() || n.children.size() != old.children.size()) return false;
  // An element that cannot tell (one laid out by a closure) measures again,
  // even when the same one is made again.
  if ((n.element != old.element && typeid(*n.element) != typeid(*old.element)) ||
      !n.element->sizesLike(*old.element))
    return false;
  if (!sizesAlike(n.env, old.env)) return false;
  for (std::size_t i = 0; i < n.children.size(); ++i) {
    const Node& c = n.children[i];
    if (!c.sizesKept || !c.slot || c.slot != old.children[i].slot) return false;
  }
  return true;
}

}  // namespace

Node Resolver::make(const View& view, const Node* parent, std::string id, const Node* old) {
  Node n;
  n.element = view.elementPtr();
  n.id = std::move(id);
  n.serial = ++graph_.lastSerial;
  n.changedIn = graph_.pass;
  n.env = parent ? parent->env : rootEnvironment;
  // A view built again where it stood takes its old node's slot: no hashing
  // of its (long) identity.
  Slot& slot = old && old->slot ? const_cast<Slot&>(*old->slot) : graph_.slots[n.id];
  slot.visitedIn = graph_.pass;
  n.slot = &slot;
  n.inserted = !slot.laidOut;
  n.animation = override.set ? override.animation : graph_.pendingAnimation;
  // Its children look for their counterparts among `old`'s.
  const Node* const outerParent = std::exchange(oldParent_, old);
  const std::size_t outerNext = std::exchange(oldNext_, 0);
  const Node* const outerExpanding = std::exchange(graph_.expanding, &n);
  proposedToExpanding = std::exchange(proposedHeight, std::nullopt);
  n.element->expand(n, *this);
  oldParent_ = outerParent;
  oldNext_ = outerNext;
  graph_.expanding = outerExpanding;
  n.params = n.element->params(n);
  // What measuring found last time holds while nothing it read changed.
  if (!n.sizesKept && old && sizesAsBefore(n, *old)) {
    n.sizes = old->sizes;
    n.sizesKept = true;
  }
  return n;
}

const Node* Resolver::counterpart(const std::string& id) {
  if (!oldParent_) return nullptr;
  const std::vector<Node>& was = oldParent_->children;
  for (std::size_t i = oldNext_; i < was.size() && i < oldNext_ + 2; ++i)
    if (was[i].id == id) {
      oldNext_ = i + 1;
      return &was[i];
    }
  return nullptr;
}

Node Resolver::resolveRoot(const View& root, const Node* old) {
  // The root's place never changes; an id of its own names it as an id names
  // a child, so a root given another id is a new view with state of its own.
  std::string id = "r";
  if (const Key* explicitId = root.element().explicitId()) id += "#" + explicitId->description();
  const bool same = old && old->id == id;
  return make(root, nullptr, std::move(id), same ? old : nullptr);
}

Node Resolver::remake(const Node& old, const Node& parent) {
  return make(View(old.element), &parent, old.id, &old);
}

namespace {
// The identity of a child: its parent's, then its place, or its explicit
// id instead of the place. Built once at its full length.
std::string childId(const std::string& parent, const View& view, std::string_view component) {
  std::string id;
  if (const Key* explicitId = view.element().explicitId()) {
    const std::string d = explicitId->description();
    id.reserve(parent.size() + 2 + d.size());
    id += parent;
    id += "/#";
    id += d;
  } else {
    id.reserve(parent.size() + 1 + component.size());
    id += parent;
    id += '/';
    id += component;
  }
  return id;
}
}  // namespace

void Resolver::append(std::vector<Node>& out, const View& view, const Node& parent,
                      std::string_view component) {
  if (view.isEmpty()) return;
  if (const auto* items = view.element().groupItems()) {
    // The items take the group's identity as their parent's.
    Node group;
    group.id = childId(parent.id, view, component);
    group.env = parent.env;
    char digits[24];
    for (std::size_t i = 0; i < items->size(); ++i) {
      const char* end = std::to_chars(std::begin(digits), std::end(digits), i).ptr;
      append(out, (*items)[i], group, std::string_view(digits, end));
    }
    return;
  }
  std::string id = childId(parent.id, view, component);
  const Node* old = counterpart(id);
  out.push_back(make(view, &parent, std::move(id), old));
}

Node Resolver::child(const View& view, const Node& parent, std::string_view component) {
  std::string id = childId(parent.id, view, component);
  const Node* old = counterpart(id);
  return make(view, &parent, std::move(id), old);
}

// --- Rendering ---

base::Rect RenderContext::frameOf(const Node& n) const {
  if (n.slot) return n.slot->laidOut ? n.slot->frame.value(now) : n.frame;
  auto it = graph.slots.find(n.id);
  if (it == graph.slots.end() || !it->second.laidOut) return n.frame;
  return it->second.frame.value(now);
}

Params RenderContext::paramsOf(const Node& n) const {
  if (!ghostParams.empty())
    if (auto g = ghostParams.find(n.id); g != ghostParams.end()) return g->second;
  if (n.slot) return n.slot->laidOut ? n.slot->params.value(now) : n.params;
  auto it = graph.slots.find(n.id);
  if (it == graph.slots.end() || !it->second.laidOut) return n.params;
  return it->second.params.value(now);
}

void RenderContext::renderChildren(const Node& n) {
  for (const Node& c : n.children) renderNode(c, *this);
}

namespace {
bool appendSubtreeKey(const RenderContext& rc, const Node& n, base::Point origin,
                      std::string& key) {
  const char* type = typeid(*n.element).name();
  key.append(reinterpret_cast<const char*>(&type), sizeof type);
  if (n.element->isHidden()) return true;  // draws nothing
  // A keyframe track that runs draws by the time, which no key holds.
  if (n.slot && rc.now < n.slot->keyframeEnd) return false;
  const base::Rect f = rc.frameOf(n);
  for (double v : {f.minX() - origin.x, f.minY() - origin.y, f.width(), f.height()})
    appendKey(key, v);
  const Params p = rc.paramsOf(n);
  for (int i = 0; i < p.count; ++i) appendKey(key, p.v[i]);
  if (!n.element->appendDrawKey(n, key)) return false;
  key += static_cast<char>(n.children.size());
  for (const Node& c : n.children)
    if (!appendSubtreeKey(rc, c, origin, key)) return false;
  return true;
}
}  // namespace

bool RenderContext::drawKey(const Node& n, std::string& key) const {
  const base::Point origin = frameOf(n).origin;
  for (const Node& c : n.children)
    if (!appendSubtreeKey(*this, c, origin, key)) return false;
  return true;
}

namespace {
base::Rect unionOfFrames(const RenderContext& rc, const Node& n) {
  base::Rect r = rc.frameOf(n);
  for (const Node& c : n.children) r = r.unionWith(unionOfFrames(rc, c));
  return r;
}
}  // namespace

base::Rect RenderContext::subtreeBounds(const Node& n, double slack) const {
  return grownForEffects(unionOfFrames(*this, n), slack);
}

base::Rect RenderContext::grownForEffects(const base::Rect& r, double slack) {
  // Room for offsets and scales applied inside.
  const double grow = std::max(r.width(), r.height()) * slack + 2;
  return r.insetBy(-grow, -grow);
}

void resolveGeometryReaders(Node& node, Resolver& resolver) {
  if (!resolver.hasGeometryReaders || node.keptSubtree) return;
  if (node.element->isGeometryReader() && node.children.empty())
    node.element->buildContent(node, resolver);
  for (Node& c : node.children) resolveGeometryReaders(c, resolver);
}

void renderNode(const Node& node, RenderContext& rc) {
  if (node.element->isHidden()) return;
  if (rc.hidesInk && node.element->isInk()) return;
  if (rc.cullStamp && !rc.isVisible(node)) return;
  // A frame past the doubles (a size that overflowed as it was laid out) has
  // no place to draw at, nor has anything inside it.
  if (const base::Rect f = rc.frameOf(node); !f.isNull() && !isFiniteRect(f)) return;
  if (node.slot && node.slot->contentChange && drawContentChange(node, rc)) return;
  node.element->render(node, rc);
}

}  // namespace ui
