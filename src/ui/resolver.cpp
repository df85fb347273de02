// Resolving a view value into its node tree, and drawing nodes.

#include <cairo.h>

#include <algorithm>
#include <typeinfo>

#include "ui/element_support.h"

namespace ui {

// --- Resolver ---

Node Resolver::make(const View& view, const Node* parent, std::string id) {
  Node n;
  n.element = view.elementPtr();
  n.id = std::move(id);
  n.serial = ++graph_.lastSerial;
  n.changedIn = graph_.pass;
  if (parent) n.env = parent->env;
  Slot& slot = graph_.slots[n.id];
  slot.visitedIn = graph_.pass;
  n.slot = &slot;
  n.inserted = !slot.laidOut;
  n.animation = override.set ? override.animation : graph_.pendingAnimation;
  n.element->expand(n, *this);
  n.params = n.element->params(n);
  return n;
}

Node Resolver::resolveRoot(const View& root) {
  return make(root, nullptr, "r");
}

Node Resolver::remake(const Node& old, const Node& parent) {
  return make(View(old.element), &parent, old.id);
}

namespace {
// The identity of a child: its parent's, then its place, or its explicit
// id instead of the place.
std::string childId(const std::string& parent, const View& view, const std::string& component) {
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
                      std::string component) {
  if (view.isEmpty()) return;
  if (const auto* items = view.element().groupItems()) {
    const std::string base = childId(parent.id, view, component);
    for (std::size_t i = 0; i < items->size(); ++i) {
      Node pseudo;
      pseudo.id = base;
      pseudo.env = parent.env;
      append(out, (*items)[i], pseudo, std::to_string(i));
    }
    return;
  }
  out.push_back(make(view, &parent, childId(parent.id, view, component)));
}

Node Resolver::child(const View& view, const Node& parent, std::string component) {
  return make(view, &parent, childId(parent.id, view, component));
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
  const base::Rect r = unionOfFrames(*this, n);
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
  if (rc.cullStamp && !rc.isVisible(node)) return;
  node.element->render(node, rc);
}

}  // namespace ui
