#include "ui/hosting_view.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/scheduler.h"
#include "platform/application.h"
#include "platform/events.h"
#include "platform/item_provider.h"
#include "platform/platform.h"
#include "ui/drag_gesture.h"
#include "ui/format.h"
#include "ui/kit_internal.h"
#include "ui/screen_refresh.h"
#include "ui/window.h"

namespace ui {

namespace {

// Notes the matched frames of a subtree committed as it was.
void noteMatched(Graph& g, const Node& n) {
  if (const std::string* key = n.element->matchedKey()) {
    g.matchedFrames[*key] = n.frame;
    g.matchedOwners[*key] = n.id;
  }
  for (const Node& c : n.children) noteMatched(g, c);
}

// Where the views placed among `n`'s children show: within `clip`, and
// within `n`'s frame where it clips them.
std::optional<base::Rect> clipOfChildren(const Node& n, const std::optional<base::Rect>& clip) {
  if (!n.element->clipsPlacedViews()) return clip;
  return clip ? clip->intersection(n.frame) : n.frame;
}

// Gives the views placed in a subtree committed as it was where they show
// now; whether that changed for one.
bool clipPlaced(const Node& n, const std::optional<base::Rect>& clip) {
  bool changed = false;
  if (n.slot && n.slot->native && n.element->makeNative() &&
      n.slot->native->clipInSuperview() != clip) {
    n.slot->native->setClipInSuperview(clip);
    changed = true;
  }
  const std::optional<base::Rect> inner = clipOfChildren(n, clip);
  for (const Node& c : n.children) changed = clipPlaced(c, inner) || changed;
  return changed;
}

// Where the views placed inside `node`, which lies on one of `paths` from
// the root, show: within the scroll views above it.
std::optional<base::Rect> clipAbove(const std::vector<std::vector<Node*>>& paths,
                                    const Node* node) {
  for (const std::vector<Node*>& path : paths) {
    const auto at = std::find(path.begin(), path.end(), node);
    if (at == path.end()) continue;
    std::optional<base::Rect> clip;
    for (auto it = path.begin(); it != at; ++it) clip = clipOfChildren(**it, clip);
    return clip;
  }
  return std::nullopt;
}

template <class F>
void forEachNode(const Node& n, const F& f) {
  f(n);
  for (const Node& c : n.children) forEachNode(c, f);
}

// The topmost node under `p` that `pred` accepts and whose subtree has
// content at `p` (drawn content or a content shape).
template <class Pred>
const Node* findInteractive(const Node& n, base::Point p, const Pred& pred, bool& hitContent) {
  hitContent = false;
  if (n.element->isHidden() || n.element->blocksHitTesting()) return nullptr;
  if (const Shape* shape = n.element->contentShape()) {
    if (!shape->contains(n.frame, p)) return nullptr;
    hitContent = true;
  }
  const base::Point inner = n.element->mapPoint(n, p);
  for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
    bool childHit = false;
    if (const Node* found = findInteractive(*it, inner, pred, childHit)) return found;
    if (childHit) {
      hitContent = true;
      break;
    }
  }
  if (!hitContent && n.element->isOpaqueContent() && n.frame.contains(p)) hitContent = true;
  if (hitContent && pred(n)) return &n;
  return nullptr;
}

// The placed view under `p` that takes it, when no content in front of it
// lies there (`hitContent`: the subtree has content at `p`), as
// findInteractive walks the tree.
NativeView* placedViewAt(const Node& n, base::Point p, bool& hitContent) {
  hitContent = false;
  if (n.element->isHidden() || n.element->blocksHitTesting()) return nullptr;
  if (const Shape* shape = n.element->contentShape()) {
    if (!shape->contains(n.frame, p)) return nullptr;
    hitContent = true;
  }
  // A placed view lies in the node's space, where it was placed.
  if (n.slot && n.slot->native && n.element->makeNative())
    if (NativeView* hit = n.slot->native->hitTest(p)) return hit;
  const base::Point inner = n.element->mapPoint(n, p);
  for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
    bool childHit = false;
    if (NativeView* found = placedViewAt(*it, inner, childHit)) return found;
    if (childHit) {
      hitContent = true;
      break;
    }
  }
  if (!hitContent && n.element->isOpaqueContent() && n.frame.contains(p)) hitContent = true;
  return nullptr;
}

// The frontmost node under `p` with a right-click handler. Such handlers
// stand for menu triggers, views of their own that take the right click
// wherever no trigger lies in front of them: content in front that has no
// menu does not keep the click from them.
const Node* findRightClickHandler(const Node& n, base::Point p) {
  if (n.element->isHidden() || n.element->blocksHitTesting()) return nullptr;
  const base::Point inner = n.element->mapPoint(n, p);
  for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
    if (const Node* found = findRightClickHandler(*it, inner)) return found;
  if (n.element->rightClickAction() && n.frame.contains(p)) return &n;
  return nullptr;
}

// The frontmost node under `p` with a press handler, found as right-click
// handlers are: it takes the left press over its whole frame, before the
// taps and drags of what it holds.
const Node* findPressHandler(const Node& n, base::Point p) {
  if (n.element->isHidden() || n.element->blocksHitTesting()) return nullptr;
  const base::Point inner = n.element->mapPoint(n, p);
  for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
    if (const Node* found = findPressHandler(*it, inner)) return found;
  if (n.element->pressAction() && !n.env.disabled && n.frame.contains(p)) return &n;
  return nullptr;
}

const Node* findById(const Node& n, const std::string& id) {
  if (n.id == id) return &n;
  for (const Node& c : n.children)
    if (const Node* f = findById(c, id)) return f;
  return nullptr;
}

void dumpNode(const Node& n, const Graph& g, bool presentation, int depth, std::string pending,
              std::string& out) {
  std::string attrs = pending;
  const bool printed = n.element->describe(n, attrs);
  if (presentation) {
    n.element->describePresentation(n, g, Graph::now(), attrs);
    if (n.slot && n.slot->contentChange) attrs += describeContentChange(n, Graph::now());
  }
  if (!printed) {
    for (const Node& c : n.children) dumpNode(c, g, presentation, depth, attrs, out);
    return;
  }
  base::Rect frame = n.frame;
  if (presentation) {
    if (auto it = g.slots.find(n.id); it != g.slots.end() && it->second.laidOut)
      frame = it->second.frame.value(Graph::now());
  }
  out += std::string(2 * depth, ' ') + n.element->kind() + " " + formatRect(frame) + attrs + "\n";
  for (const Node& c : n.children) dumpNode(c, g, presentation, depth + 1, "", out);
}

}  // namespace

HostingView::HostingView(View root) : graph_(std::make_shared<Graph>()), view_(std::move(root)) {}

HostingView::HostingView(std::function<View()> body)
    : graph_(std::make_shared<Graph>()), body_(std::move(body)) {}

HostingView::~HostingView() {
  for (auto& [id, slot] : graph_->slots) slot.task.cancel();
  graph_->onInvalidate = nullptr;
}

void HostingView::setRootView(View root) {
  view_ = std::move(root);
  body_ = nullptr;
  invalidate();
}

void HostingView::setBody(std::function<View()> body) {
  body_ = std::move(body);
  invalidate();
}

void HostingView::invalidate() {
  graph_->invalidate(currentAnimation());
  scheduleUpdate();
}

ColorScheme HostingView::effectiveColorScheme() const {
  if (appearance) return *appearance;
  return NativeView::effectiveColorScheme();
}

void HostingView::watchAppearance() {
  if (appearanceWatch_ || appearance || !platform::Platform::isInstalled()) return;
  std::weak_ptr<NativeView> weak = weak_from_this();
  // The whole tree is resolved again: every colour may be the scheme's.
  appearanceWatch_ = platform::Platform::current().application().observeEffectiveAppearance([weak] {
    if (auto self = std::static_pointer_cast<HostingView>(weak.lock())) self->invalidate();
  });
}

bool HostingView::needsUpdate() const {
  return graph_->dirty || !root_;
}

void HostingView::scheduleUpdate() {
  setNeedsLayout();
  if (scheduled_ || !base::Scheduler::isInstalled()) return;
  scheduled_ = true;
  auto& s = base::Scheduler::current();
  std::weak_ptr<NativeView> weak = weak_from_this();
  s.post(s.mainThread(), [weak] {
    auto self = std::static_pointer_cast<HostingView>(weak.lock());
    if (!self) return;
    self->scheduled_ = false;
    if (self->needsUpdate()) self->update();
  });
}

void HostingView::viewDidMoveToWindow() {
  if (window() && needsUpdate()) scheduleUpdate();
}

void HostingView::layout() {
  // One pass per change: a pass that ran already (the posted update, or a
  // caller's) leaves nothing to do unless the size changed since; a new size
  // alone lays the tree it resolved out again.
  if (needsUpdate() || !laidOutBounds_) return update();
  if (*laidOutBounds_ != bounds()) relayout();
}

void HostingView::update() {
  updatePass();
  noteFittingSize();
  fitWindowToContent();
}

void HostingView::fitWindowToContent() {
  Window* owner = window();
  const unsigned bounds = sizingOptions & (SizingOptions::minSize | SizingOptions::maxSize);
  if (!owner || owner->contentView().get() != this || bounds == 0 || !root_) return;
  // A view with nothing to show yet asks nothing of its window.
  if (view_.isEmpty() && !body_) return;
  base::Size size = this->bounds().size;
  if (sizingOptions & SizingOptions::maxSize) {
    const base::Size largest = measure(*root_, {infinity, infinity});
    size = {std::min(size.width, largest.width), std::min(size.height, largest.height)};
  }
  if (sizingOptions & SizingOptions::minSize) {
    const base::Size smallest = measure(*root_, {0.0, 0.0});
    size = {std::max(size.width, smallest.width), std::max(size.height, smallest.height)};
  }
  if (size != this->bounds().size) owner->setContentSize(size);
}

void HostingView::noteFittingSize() {
  if (!onFittingSizeChange || !root_) return;
  const base::Size fit = measure(*root_, {std::nullopt, std::nullopt});
  const bool changed = lastFitting_ && *lastFitting_ != fit;
  lastFitting_ = fit;
  if (changed) onFittingSizeChange(fit);
}

void HostingView::updatePass() {
  if (!graph_->onInvalidate) {
    std::weak_ptr<NativeView> weak = weak_from_this();
    graph_->onInvalidate = [weak] {
      if (auto self = std::static_pointer_cast<HostingView>(weak.lock())) self->scheduleUpdate();
    };
    graph_->framesPerSecond = [weak] {
      const auto self = weak.lock();
      const Window* w = self ? self->window() : nullptr;
      return framesPerSecondOf(w ? std::optional(w->frame()) : std::nullopt);
    };
  }
  ++updates_;
  watchAppearance();
  if (root_ && !graph_->wholeDirty && !graph_->dirtyScopes.empty() && laidOutBounds_ &&
      *laidOutBounds_ == bounds() && updateScopes())
    return;
  graph_->dirty = false;
  graph_->wholeDirty = false;
  Resolver resolver(*graph_);
  resolver.rootEnvironment.colorScheme = effectiveColorScheme();
  resolver.dirtyScopes = std::exchange(graph_->dirtyScopes, {});
  resolver.viewportGuess = bounds().height();
  clearNeedsLayout();
  // A new size moves what the tree tracks even where no node's frame changed.
  if (!laidOutBounds_ || *laidOutBounds_ != bounds()) trackingChanged_ = true;
  laidOutBounds_ = bounds();
  ++passes_;
  ++graph_->pass;
  if (root_) resolver.keepFrom(*root_);
  const View root = body_ ? body_() : view_;
  auto node = std::make_unique<Node>(resolver.resolveRoot(root, root_.get()));
  const std::optional<Animation> animation = std::exchange(graph_->pendingAnimation, std::nullopt);

  // The root is offered the whole bounds and centred in them.
  const base::Rect b = bounds();
  const base::Size size = measure(*node, {b.width(), b.height()});
  node->element->place(
      *node, {b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height});
  resolveGeometryReaders(*node, resolver);

  const double now = Graph::now();
  std::vector<std::function<void()>> geometry;
  commit(*node, now, geometry, std::nullopt);

  // Views that are gone: their tasks end and their disappear callbacks run.
  // The same walk notes when the running animations end (they start only in
  // a pass, so their latest end is known until the next one).
  std::vector<std::function<void()>> disappeared;
  animatedUntil_ = -1e300;
  for (auto it = graph_->slots.begin(); it != graph_->slots.end();) {
    if (it->second.visitedIn == graph_->pass) {
      noteAnimationEnd(it->second);
      ++it;
      continue;
    }
    it->second.task.cancel();
    releaseSlot(it->second);
    if (it->second.onDisappear) disappeared.push_back(it->second.onDisappear);
    it = graph_->slots.erase(it);
  }
  std::erase_if(graph_->ghosts, [now](const Graph::Ghost& g) { return !g.params.isRunning(now); });
  if (root_ && animation) addGhosts(*root_, *animation, now);
  root_ = std::move(node);
  for (const Graph::Ghost& g : graph_->ghosts)
    if (g.params.animation)
      animatedUntil_ = std::max(animatedUntil_, g.params.start + g.params.animation->duration());

  for (auto& f : disappeared) f();
  for (auto& f : resolver.afterLayout) f();
  for (auto& f : geometry) f();
  updateWindowTracking();
}

namespace {

// The node `id` under `n` and the path of nodes down to it (`n` first).
// `n`'s identity is a prefix of `id` already: each child's extends it, so
// only the part past it is compared.
bool findPathBelow(Node& n, std::string_view id, std::vector<Node*>& path) {
  path.push_back(&n);
  if (n.id.size() == id.size()) return true;
  const std::size_t known = n.id.size();
  for (Node& c : n.children) {
    const std::size_t length = c.id.size();
    if (length <= known || length > id.size() || (length < id.size() && id[length] != '/'))
      continue;
    if (id.compare(known, length - known, c.id, known, length - known) == 0 &&
        findPathBelow(c, id, path))
      return true;
  }
  path.pop_back();
  return false;
}

bool findPath(Node& n, const std::string& id, std::vector<Node*>& path) {
  if (id.size() < n.id.size() || id.compare(0, n.id.size(), n.id) != 0 ||
      (id.size() > n.id.size() && id[n.id.size()] != '/'))
    return false;
  return findPathBelow(n, id, path);
}

// The same path through the place `slot` noted, when the view still stands
// there; else found by identity, and the place noted for next time.
bool findPath(Node& root, const std::string& id, Slot* slot, std::vector<Node*>& path) {
  if (slot && !slot->place.empty()) {
    Node* n = &root;
    path.push_back(n);
    for (const std::uint32_t i : slot->place) {
      if (i >= n->children.size()) break;
      n = &n->children[i];
      path.push_back(n);
    }
    if (path.size() == slot->place.size() + 1 && n->id == id) return true;
    path.clear();
  }
  if (!findPath(root, id, path)) return false;
  if (slot) {
    slot->place.clear();
    for (std::size_t k = 1; k < path.size(); ++k)
      slot->place.push_back(static_cast<std::uint32_t>(path[k] - path[k - 1]->children.data()));
  }
  return true;
}

}  // namespace

// Re-evaluates only the stateful views whose state changed. Each one is
// resolved again in place, under its parent's environment; when it still
// takes the sizes it took for every offer of the last layout, nothing
// around it moves, so it is placed in its old frame and only its subtree is
// committed. Otherwise the whole resolved tree is laid out again (without
// evaluating any other body). False when a scope is not in the tree (a
// whole pass then runs).
void HostingView::noteAnimationEnds() {
  // Animations start only in a pass, so their latest end is known until the next one.
  animatedUntil_ = -1e300;
  for (const auto& [id, slot] : graph_->slots) noteAnimationEnd(slot);
  for (const Graph::Ghost& g : graph_->ghosts)
    if (g.params.animation)
      animatedUntil_ = std::max(animatedUntil_, g.params.start + g.params.animation->duration());
}

void HostingView::noteAnimationEnd(const Slot& slot) {
  auto until = [this](double end) { animatedUntil_ = std::max(animatedUntil_, end); };
  if (slot.frame.animation) until(slot.frame.start + slot.frame.animation->duration());
  if (slot.params.animation) until(slot.params.start + slot.params.animation->duration());
  until(slot.keyframeEnd);
}

bool HostingView::updateScopes() {
  // The scopes to resolve, outermost only: one inside another is resolved
  // with it.
  std::vector<std::vector<Node*>> paths;
  for (const std::string& id : graph_->dirtyScopes) {
    std::vector<Node*> path;
    const auto slot = graph_->slots.find(id);
    if (!findPath(*root_, id, slot == graph_->slots.end() ? nullptr : &slot->second, path) ||
        path.size() < 2)
      return false;
    paths.push_back(std::move(path));
  }
  std::erase_if(paths, [&](const std::vector<Node*>& path) {
    return std::any_of(path.begin(), path.end() - 1, [&](const Node* n) {
      return std::find(graph_->dirtyScopes.begin(), graph_->dirtyScopes.end(), n->id) !=
             graph_->dirtyScopes.end();
    });
  });

  graph_->dirty = false;
  Resolver resolver(*graph_);
  resolver.dirtyScopes = std::exchange(graph_->dirtyScopes, {});
  clearNeedsLayout();
  ++scopedPasses_;
  ++graph_->pass;
  // The old scopes' nodes stay until the pass is over: the views among them
  // it did not meet are gone then (nodes kept from them moved into the new
  // scopes).
  std::vector<Node> oldScopes;
  oldScopes.reserve(paths.size());
  std::vector<Node> readerContent;  // built again for a new place
  for (const std::vector<Node*>& path : paths) {
    Node& target = *path.back();
    const Node& parent = *path[path.size() - 2];
    resolver.keepFrom(target);
    Node fresh = resolver.remake(target, parent);
    resolver.kept.clear();       // the old scope moves away below
    fresh.sizes = target.sizes;  // the offers of the last layout, checked below
    fresh.frame = target.frame;
    oldScopes.push_back(std::exchange(target, std::move(fresh)));
  }
  // Each scope is laid out again from the nearest node on its path that
  // still takes the sizes it took for every offer of the last layout: only
  // that node's subtree moves (a header whose text grew, not the long list
  // beside it). None: the whole tree is laid out again.
  std::vector<Node*> settled;
  bool sizesHold = true;
  for (const std::vector<Node*>& path : paths) {
    const std::optional<std::size_t> at = settlingNode(path);
    if (!at) {
      sizesHold = false;
      break;
    }
    settled.push_back(path[*at]);
  }
  // A node settled inside another's subtree is laid out with it.
  std::erase_if(settled, [&](const Node* n) {
    return std::any_of(settled.begin(), settled.end(), [&](const Node* outer) {
      return outer != n && n->id.size() > outer->id.size() &&
             n->id.compare(0, outer->id.size(), outer->id) == 0 && n->id[outer->id.size()] == '/';
    });
  });
  std::sort(settled.begin(), settled.end());
  settled.erase(std::unique(settled.begin(), settled.end()), settled.end());
  const std::optional<Animation> animation = std::exchange(graph_->pendingAnimation, std::nullopt);

  const double now = Graph::now();
  std::vector<std::function<void()>> geometry;
  if (sizesHold) {
    for (Node* node : settled) {
      node->element->place(*node, node->frame);
      resolveGeometryReaders(*node, resolver);
      commit(*node, now, geometry, clipAbove(paths, node));
    }
    for (const std::vector<Node*>& path : paths)
      for (Node* n : path) n->changedIn = graph_->pass;
  } else {
    // A scope's size changed: lay the tree out again from its resolved nodes.
    layOutAgain(resolver, animation, readerContent, now, geometry);
  }

  std::vector<std::function<void()>> disappeared;
  releaseGone(oldScopes, readerContent, disappeared);
  std::erase_if(graph_->ghosts, [now](const Graph::Ghost& g) { return !g.params.isRunning(now); });
  if (animation)
    for (const Node& old : oldScopes) addGhosts(old, *animation, now);
  if (sizesHold) {
    // Only the views just committed started anything. What ran before still
    // bounds the end (a replaced view's animation may only have ended
    // sooner), which spares a walk over every slot.
    if (animatedUntil_ <= now) animatedUntil_ = -1e300;
    for (const Node* node : settled)
      forEachNode(*node, [&](const Node& n) {
        if (n.slot) noteAnimationEnd(*n.slot);
      });
    for (const Graph::Ghost& g : graph_->ghosts)
      if (g.params.animation)
        animatedUntil_ = std::max(animatedUntil_, g.params.start + g.params.animation->duration());
  } else {
    noteAnimationEnds();
  }

  for (auto& f : disappeared) f();
  for (auto& f : resolver.afterLayout) f();
  for (auto& f : geometry) f();
  updateWindowTracking();
  return true;
}

// The index in `path` of the nearest node, from the scope at its end up,
// that measures as it did for every offer of the last layout, its own sizes
// and those of the nodes between measured afresh; none when even the
// outermost below the root does not, or when a geometry reader would have to
// be built again for a new place.
std::optional<std::size_t> HostingView::settlingNode(const std::vector<Node*>& path) {
  for (std::size_t i = path.size() - 1; i >= 1; --i) {
    Node& n = *path[i];
    const SizeCache offered = n.sizes;
    n.sizes.clear();
    bool holds = true;
    offered.forEach([&](const Proposal& proposal, base::Size size) {
      if (measure(n, proposal) != size) holds = false;
    });
    if (!holds) continue;
    // Above the scope, the nodes beside it may move: a geometry reader among
    // them builds its content for its place, which only a whole layout does.
    if (i + 1 < path.size()) {
      bool reader = false;
      forEachNode(n, [&](const Node& m) { reader = reader || m.element->isGeometryReader(); });
      if (reader) return std::nullopt;
    }
    return i;
  }
  return std::nullopt;
}

// Lays the resolved tree out again at the bounds, without evaluating a body.
// Every node measures afresh: what one measured may have read what the last
// placement changed (a lazy stack's measured rows). Geometry readers build
// their content again for their new place; their old content goes to
// `readerContent`, its views unvisited until built again.
void HostingView::layOutAgain(Resolver& resolver, const std::optional<Animation>& animation,
                              std::vector<Node>& readerContent, double now,
                              std::vector<std::function<void()>>& geometry) {
  std::function<void(Node&)> reset = [&](Node& n) {
    n.sizes.clear();
    if (n.element->isGeometryReader() && !n.children.empty()) {
      for (Node& c : n.children) {
        forEachNode(c, [&](const Node& m) {
          if (m.slot) const_cast<Slot*>(m.slot)->visitedIn = 0;
        });
        readerContent.push_back(std::move(c));
      }
      n.children.clear();
      n.animation = animation;
      return;
    }
    for (Node& c : n.children) reset(c);
  };
  reset(*root_);
  resolver.hasGeometryReaders = true;
  const base::Rect b = bounds();
  const base::Size size = measure(*root_, {b.width(), b.height()});
  root_->element->place(
      *root_, {b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height});
  resolveGeometryReaders(*root_, resolver);
  commit(*root_, now, geometry, std::nullopt);
}

// Views of subtrees a pass replaced that it did not meet again are gone:
// found through their nodes' slots (no slot goes before all are found), then
// let go by identity, their disappear callbacks collected.
void HostingView::releaseGone(const std::vector<Node>& oldScopes,
                              const std::vector<Node>& readerContent,
                              std::vector<std::function<void()>>& disappeared) {
  std::vector<const std::string*> gone;
  auto collectGone = [&](const Node& old) {
    forEachNode(old, [&](const Node& n) {
      if (!n.slot || n.slot->visitedIn != graph_->pass) gone.push_back(&n.id);
    });
  };
  for (const Node& old : oldScopes) collectGone(old);
  for (const Node& old : readerContent) collectGone(old);
  for (const std::string* id : gone) {
    auto it = graph_->slots.find(*id);
    if (it == graph_->slots.end() || it->second.visitedIn == graph_->pass) continue;
    it->second.task.cancel();
    releaseSlot(it->second);
    if (it->second.onDisappear) disappeared.push_back(it->second.onDisappear);
    graph_->slots.erase(it);
  }
}

// Only the size changed since the last pass: the tree is laid out again as
// it stands, no body evaluated and nothing resolved but geometry readers'
// content. Frames move without animation, as a whole pass would move them
// when no state change asked for one.
void HostingView::relayout() {
  ++updates_;
  ++relayouts_;
  clearNeedsLayout();
  // A new size moves what the tree tracks even where no node's frame changed.
  trackingChanged_ = true;
  laidOutBounds_ = bounds();
  ++graph_->pass;
  Resolver resolver(*graph_);
  resolver.rootEnvironment.colorScheme = effectiveColorScheme();
  resolver.viewportGuess = bounds().height();
  std::function<void(Node&)> still = [&](Node& n) {
    n.animation.reset();
    for (Node& c : n.children) still(c);
  };
  still(*root_);

  const double now = Graph::now();
  std::vector<std::function<void()>> geometry;
  std::vector<Node> readerContent;
  layOutAgain(resolver, std::nullopt, readerContent, now, geometry);
  std::vector<std::function<void()>> disappeared;
  releaseGone({}, readerContent, disappeared);
  std::erase_if(graph_->ghosts, [now](const Graph::Ghost& g) { return !g.params.isRunning(now); });
  noteAnimationEnds();

  for (auto& f : disappeared) f();
  for (auto& f : resolver.afterLayout) f();
  for (auto& f : geometry) f();
  updateWindowTracking();
}

// The window looks at its tracking areas again (and where the pointer rests
// among them) only when a pass added, moved or removed one or a
// representable view: a pass that changed none leaves every hover as it was.
// A representable only updated in place keeps its place, so its views are
// not asked to update their areas (as the Mac asks only when a view's
// geometry changes); the pointer is still compared with the areas.
void HostingView::updateWindowTracking() {
  const bool updated = std::exchange(representableUpdated_, false);
  Window* w = window();
  if (std::exchange(trackingChanged_, false)) {
    if (w) w->updateTrackingAreas();
  } else if (updated && w) {
    w->checkTrackingAreas();
  }
}

// Views that went in an animated change leave by their transition.
void HostingView::addGhosts(const Node& old, const Animation& animation, double now) {
  std::function<void(const Node&)> collect = [&](const Node& n) {
    // A view still in the tree kept its slot through the sweep.
    if (!n.transition || graph_->slots.count(n.id)) {
      for (const Node& c : n.children) collect(c);
      return;
    }
    Params to = n.params;
    to.v[0] = n.transition->opacity;
    to.v[1] = n.transition->scale;
    Graph::Ghost ghost{n, {}};
    // Its slot is gone with it.
    std::function<void(Node&)> unlink = [&](Node& m) {
      m.slot = nullptr;
      for (Node& c : m.children) unlink(c);
    };
    unlink(ghost.node);
    ghost.params.from = n.params;
    ghost.params.to = to;
    ghost.params.start = now;
    ghost.params.animation = animation;
    graph_->ghosts.push_back(std::move(ghost));
  };
  collect(old);
}

// Records the node's frame and parameters in its slot (animating a change
// when the pass asks for it), collects its geometry callback, and brings its
// tracking area and representable view up to date. A kept subtree placed
// where it stood is as it was committed: only its matched frames are noted.
void HostingView::commit(Node& n, double now, std::vector<std::function<void()>>& geometry,
                         const std::optional<base::Rect>& clip) {
  Graph& g = *graph_;
  Slot& s = n.slot ? const_cast<Slot&>(*n.slot) : g.slots[n.id];
  n.slot = &s;
  const std::string* matched = n.element->matchedKey();
  if (!s.laidOut) {
    s.frame.set(n.frame);
    if (matched && n.animation) {
      auto it = g.matchedFrames.find(*matched);
      if (it != g.matchedFrames.end() && g.matchedOwners[*matched] != n.id) {
        s.frame.from = it->second;
        s.frame.start = now;
        s.frame.animation = n.animation;
      }
    }
    if (n.transition && n.animation) {
      Params from = n.params;
      from.v[0] = n.transition->opacity;
      from.v[1] = n.transition->scale;
      s.params.from = from;
      s.params.to = n.params;
      s.params.start = now;
      s.params.animation = n.animation;
    } else {
      s.params.set(n.params);
    }
    s.laidOut = true;
    n.changedIn = g.pass;
  } else {
    if (!(s.frame.to == n.frame)) {
      s.frame.retarget(n.frame, n.animation, now);
      n.changedIn = g.pass;
    }
    if (!(s.params.to == n.params)) {
      s.params.retarget(n.params, n.animation, now);
      n.changedIn = g.pass;
    }
  }
  if (n.env.contentTransition.kind != ContentTransition::Kind::identity && n.children.empty() &&
      n.element->content()) {
    noteContentChange(n, s, now);
  }
  if (matched) {
    g.matchedFrames[*matched] = n.frame;
    g.matchedOwners[*matched] = n.id;
  }
  if (const auto* f = n.element->geometryAction(); f && *f) {
    if (!s.geometry || !(*s.geometry == n.frame)) {
      s.geometry = n.frame;
      geometry.push_back([f = *f, r = n.frame] { f(r); });
    }
  }
  syncNode(n, s, clip);
  const std::optional<base::Rect> inner = clipOfChildren(n, clip);
  if (n.keptLayout) {
    n.keptLayout = false;
    if (n.keptMatched)
      for (const Node& c : n.children) noteMatched(g, c);
    // Laid out where it was, but a scroll view around it may have moved.
    if (inner)
      for (const Node& c : n.children) trackingChanged_ = clipPlaced(c, inner) || trackingChanged_;
    return;
  }
  for (Node& c : n.children) {
    commit(c, now, geometry, inner);
    n.changedIn = std::max(n.changedIn, c.changedIn);
  }
}

// The tracking area and representable view live in the view's slot, so a
// view that stays keeps them (a replaced hover tracker would make it leave
// and enter again) and one that goes takes them along (releaseSlot).
void HostingView::syncNode(const Node& n, Slot& s, const std::optional<base::Rect>& clip) {
  if (n.element->hoverAction()) {
    if (!s.trackingArea) {
      s.trackingArea = addTrackingArea(
          n.frame, TrackingOptions::mouseEnteredAndExited | TrackingOptions::activeAlways);
      hovers_[s.trackingArea] = {n.element, n.frame};
      trackingChanged_ = true;
    } else {
      Hover& h = hovers_[s.trackingArea];
      h.element = n.element;
      if (h.rect != n.frame) {
        h.rect = n.frame;
        for (TrackingArea& a : mutableTrackingAreas())
          if (a.id == s.trackingArea) a.rect = n.frame;
        trackingChanged_ = true;
      }
    }
  } else if (s.trackingArea) {
    removeTrackingArea(s.trackingArea);
    hovers_.erase(s.trackingArea);
    s.trackingArea = 0;
    trackingChanged_ = true;
  }
  const auto* make = n.element->makeNative();
  if (!make) {
    if (s.native) {
      unplace(s.native);
      s.native.reset();
      s.nativeUpdatedBy.reset();
      trackingChanged_ = true;
    }
    return;
  }
  if (!s.native && *make) s.native = (*make)();
  if (!s.native) return;
  NativeView& v = *s.native;
  if (v.superview() != this) {
    addSubview(s.native);
    if (!isPlaced(v)) placed_.push_back(&v);
    trackingChanged_ = true;
  }
  // A kept node's element updated the view already.
  if (s.nativeUpdatedBy != n.element) {
    if (const auto* update = n.element->updateNative()) {
      (*update)(v);
      representableUpdated_ = true;  // it may have changed what the view tracks
    }
    s.nativeUpdatedBy = n.element;
  }
  if (v.frame() != n.frame) {
    v.setFrame(n.frame);
    trackingChanged_ = true;
  }
  if (v.clipInSuperview() != clip) {
    v.setClipInSuperview(clip);
    trackingChanged_ = true;
  }
}

void HostingView::releaseSlot(Slot& s) {
  if (s.trackingArea) {
    removeTrackingArea(s.trackingArea);
    hovers_.erase(s.trackingArea);
    s.trackingArea = 0;
    trackingChanged_ = true;
  }
  if (s.native) {
    unplace(s.native);
    s.native.reset();
    trackingChanged_ = true;
  }
}

bool HostingView::isPlaced(const NativeView& v) const {
  return std::find(placed_.begin(), placed_.end(), &v) != placed_.end();
}

void HostingView::unplace(const std::shared_ptr<NativeView>& v) {
  std::erase(placed_, v.get());
  v->removeFromSuperview();
}

bool HostingView::drawsSublayer(const Layer& sublayer) const {
  return std::any_of(placed_.begin(), placed_.end(), [&](const NativeView* v) {
    return v->layer().get() == &sublayer && v->superview() == this;
  });
}

base::Size HostingView::sizeThatFits(std::optional<double> w, std::optional<double> h) {
  if (needsUpdate()) update();
  return measure(*root_, {w, h});
}

base::Size HostingView::fittingSize() {
  return sizeThatFits(std::nullopt, std::nullopt);
}

std::uint64_t HostingView::bodyCount() const {
  return graph_->bodies;
}

const Node* HostingView::rootNode() const {
  return root_.get();
}

std::string HostingView::layoutDump(bool presentation) const {
  std::string out;
  if (root_) dumpNode(*root_, *graph_, presentation, 0, "", out);
  return out;
}

void HostingView::dumpContent(std::string& out, int indent) const {
  if (!root_) return;
  dumpNode(*root_, *graph_, false, indent, "", out);
}

bool HostingView::isAnimating(double now) const {
  return now < animatedUntil_;
}

void HostingView::draw(cairo_t* cr) const {
  if (!root_) return;
  RenderContext rc{cr, *graph_, Graph::now()};
  rc.cullStamp = cullStamp;
  rc.hidesInk = hidesInk_;
  renderNode(*root_, rc);
  for (const Graph::Ghost& g : graph_->ghosts) {
    if (!g.params.isRunning(rc.now)) continue;
    rc.ghostParams[g.node.id] = g.params.value(rc.now);
    renderNode(g.node, rc);
  }
  graph_->pictures.endDraw();
}

// --- Events ---

NativeView* HostingView::hitTest(base::Point pointInSuperview) {
  if (isHidden()) return nullptr;
  const base::Point local = convertFromWindow(
      superview() ? superview()->convertToWindow(pointInSuperview) : pointInSuperview);
  if (!bounds().contains(local)) return nullptr;
  // Subviews of its own (not the content's) lie over all of the content.
  for (auto it = subviews().rbegin(); it != subviews().rend(); ++it)
    if (!isPlaced(**it))
      if (NativeView* hit = (*it)->hitTest(local)) return hit;
  if (needsUpdate()) update();
  // The frontmost of the placed views that take the point and the content
  // (where it draws something, or a content shape says so).
  bool content = false;
  if (NativeView* hit = placedViewAt(*root_, local, content)) return hit;
  return content ? this : nullptr;
}

void HostingView::mouseDown(const MouseEvent& e) {
  if (!root_) return;
  // A click with Control held is a right click for the menu triggers; a view
  // without one takes it as a plain click.
  if ((e.modifierFlags & platform::modifier::kControl) &&
      findRightClickHandler(*root_, convertFromWindow(e.locationInWindow)))
    return rightMouseDown(e);
  const base::Point p = convertFromWindow(e.locationInWindow);
  if (const Node* press = findPressHandler(*root_, p)) {
    // A copy: the action may change the tree (a menu's choice, a closed panel).
    const std::function<void(const Click&)> action = *press->element->pressAction();
    if (action) action(clickOf(e));
    return;
  }
  bool content = false;
  const Node* n = findInteractive(
      *root_, p,
      [](const Node& n) {
        return n.element->tapAction() != nullptr || n.element->dragGesture() != nullptr;
      },
      content);
  if (!n || n->env.disabled) return;
  pressed_ = n->id;
  if (n->element->dragGesture()) {
    drag_ = DragInProgress{p, false};
    dragTo(*n, p);
    return;
  }
  if (n->element->isButton()) {
    graph_->pressed = n->id;
    // A kept view holding the button is built again.
    graph_->dirtyScopes.push_back(n->id);
    invalidate();
  }
}

void HostingView::mouseDragged(const MouseEvent& e) {
  if (!drag_ || pressed_.empty() || !root_) return;
  if (const Node* n = findById(*root_, pressed_)) dragTo(*n, convertFromWindow(e.locationInWindow));
}

void HostingView::dragTo(const Node& n, base::Point p) {
  const DragGesture& g = *n.element->dragGesture();
  const base::Point start = drag_->start;
  if (!drag_->started && std::hypot(p.x - start.x, p.y - start.y) < g.minimumDistance) return;
  drag_->started = true;
  const base::Point origin = n.frame.origin;
  const DragGesture::Value value{
      {start.x - origin.x, start.y - origin.y}, {p.x - origin.x, p.y - origin.y}, n.frame.size};
  if (g.onChanged) g.onChanged(value);
}

void HostingView::mouseUp(const MouseEvent& e) {
  const std::string pressed = std::exchange(pressed_, std::string());
  if (pressed.empty() || !root_) return;
  if (const auto drag = std::exchange(drag_, std::nullopt)) {
    const Node* n = findById(*root_, pressed);
    if (!n || !drag->started) return;
    const DragGesture g = *n->element->dragGesture();
    const base::Point p = convertFromWindow(e.locationInWindow);
    const base::Point origin = n->frame.origin;
    if (g.onEnded)
      g.onEnded({{drag->start.x - origin.x, drag->start.y - origin.y},
                 {p.x - origin.x, p.y - origin.y},
                 n->frame.size});
    return;
  }
  if (!graph_->pressed.empty()) {
    graph_->dirtyScopes.push_back(std::exchange(graph_->pressed, std::string()));
    invalidate();
  }
  const base::Point p = convertFromWindow(e.locationInWindow);
  bool content = false;
  const Node* n = findInteractive(
      *root_, p, [](const Node& n) { return n.element->tapAction() != nullptr; }, content);
  if (!n || n->id != pressed) return;  // released elsewhere: no action
  const std::function<void()> action = *n->element->tapAction();
  if (action) action();
}

void HostingView::rightMouseDown(const MouseEvent& e) {
  if (!root_) return;
  const base::Point p = convertFromWindow(e.locationInWindow);
  const Node* n = findRightClickHandler(*root_, p);
  if (!n) return;
  const std::function<void(const Click&)> action = *n->element->rightClickAction();
  if (action) action(clickOf(e));
}

Click HostingView::clickOf(const MouseEvent& e) const {
  const Window* w = window();
  const base::Point origin = w ? w->frame().origin : base::Point{};
  return {{origin.x + e.locationInWindow.x, origin.y + e.locationInWindow.y}, e.modifierFlags};
}

void HostingView::hoverChanged(std::uint64_t area, bool inside) {
  const auto it = hovers_.find(area);
  if (it == hovers_.end()) return;
  // A copy: the action may change the tree.
  const auto action = *it->second.element->hoverAction();
  if (action) action(inside);
}

void HostingView::mouseEntered(const MouseEvent&, const TrackingArea& area) {
  hoverChanged(area.id, true);
}

void HostingView::mouseExited(const MouseEvent&, const TrackingArea& area) {
  hoverChanged(area.id, false);
}

// --- Drag and drop ---

std::optional<DragItem> HostingView::dragItemAt(base::Point p) {
  auto offer = dragOfferAt(p);
  if (!offer) return std::nullopt;
  return std::move(offer->item);
}

namespace {
// The view that offers a drag drawn alone on a clear ground, as it is drawn
// now: the picture that travels with the pointer.
Bitmap dragPreview(const Node& n, const Graph& graph, double scale) {
  RenderContext probe{nullptr, graph, Graph::now()};
  const base::Rect frame = probe.frameOf(n);
  Bitmap out =
      Bitmap::create(std::max(1, static_cast<int>(std::ceil(frame.width() * scale))),
                     std::max(1, static_cast<int>(std::ceil(frame.height() * scale))), scale);
  if (!out) return out;
  cairo_t* cr = cairo_create(out.surface());
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -frame.minX(), -frame.minY());
  RenderContext rc{cr, graph, probe.now};
  renderNode(n, rc);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  cairo_surface_mark_dirty(out.surface());
  return out;
}
}  // namespace

std::optional<HostingView::DragOffer> HostingView::dragOfferAt(base::Point p) {
  if (needsUpdate()) update();
  bool content = false;
  const Node* n = findInteractive(
      *root_, p, [](const Node& n) { return n.element->dragProvider() != nullptr; }, content);
  if (!n || !*n->element->dragProvider()) return std::nullopt;
  const base::Rect frame = n->frame;
  return DragOffer{(*n->element->dragProvider())(), frame, dragPreview(*n, *graph_, 2)};
}

unsigned HostingView::sourceOperationMask(DraggingContext context) const {
  return context == DraggingContext::withinApplication ? DragOperation::every : DragOperation::copy;
}

namespace {
// A target takes a drag that carries a type conforming to one of its types
// (every type conforms to "public.item", a file URL to "public.url").
bool accepts(const Node& n, const DragItem& item) {
  const auto* types = n.element->dropTypes();
  if (!types) return false;
  return std::any_of(types->begin(), types->end(), [&](const std::string& t) {
    return std::any_of(item.representations.begin(), item.representations.end(),
                       [&](const auto& r) { return platform::typeConforms(r.first, t); });
  });
}
DropInfo infoFor(const Node& n, base::Point p, const DragItem& item) {
  return {{p.x - n.frame.minX(), p.y - n.frame.minY()}, item};
}
}  // namespace

std::optional<DropOperation> HostingView::dragMoved(base::Point p, const DragItem& item) {
  if (needsUpdate()) update();
  bool content = false;
  const Node* n = findInteractive(
      *root_, p, [&](const Node& n) { return accepts(n, item); }, content);
  const std::string id = n ? n->id : std::string();
  if (id != dropTarget_) {
    if (const Node* old = dropTarget_.empty() ? nullptr : findById(*root_, dropTarget_)) {
      const DropDelegate d = *old->element->dropDelegate();
      if (d.dropExited) d.dropExited(infoFor(*old, p, item));
    }
    dropTarget_.clear();
    if (n) {
      const DropDelegate d = *n->element->dropDelegate();
      const DropInfo info = infoFor(*n, p, item);
      if (d.validateDrop && !d.validateDrop(info)) return std::nullopt;
      dropTarget_ = id;
      if (d.dropEntered) d.dropEntered(info);
    }
  }
  if (!n || dropTarget_.empty()) return std::nullopt;
  const DropDelegate d = *n->element->dropDelegate();
  if (d.dropUpdated) return d.dropUpdated(infoFor(*n, p, item));
  return DropOperation::copy;
}

void HostingView::dragExited(const DragItem& item) {
  if (dropTarget_.empty() || !root_) return;
  const std::string id = std::exchange(dropTarget_, std::string());
  if (const Node* n = findById(*root_, id)) {
    const DropDelegate d = *n->element->dropDelegate();
    if (d.dropExited) d.dropExited(infoFor(*n, n->frame.origin, item));
  }
}

bool HostingView::performDrop(base::Point p, const DragItem& item) {
  dragMoved(p, item);
  const std::string id = std::exchange(dropTarget_, std::string());
  if (id.empty()) return false;
  const Node* n = findById(*root_, id);
  if (!n) return false;
  const DropDelegate d = *n->element->dropDelegate();
  return d.performDrop ? d.performDrop(infoFor(*n, p, item)) : false;
}

// --- Accessibility ---

bool HostingView::findAccessibleContent(std::string_view query, AccessibleElement& out) const {
  if (!root_) return false;
  std::function<bool(const Node&, bool, AccessibilityTraits)> walk =
      [&](const Node& n, bool hidden, AccessibilityTraits outside) {
        hidden = hidden || n.element->isHidden();
        if (auto o = n.element->opacityEffect(); o && *o <= 0) hidden = true;
        if (hidden) return false;
        const std::optional<std::string> label = accessibilityLabelOf(n);
        const std::string* ident = n.element->accessibilityIdentifier();
        if (((label && *label == query) || (ident && *ident == query)) && !n.frame.isEmpty()) {
          out.kind = n.element->kind();
          out.traits = chainTraits(n, outside);
          out.isSelected = out.traits.isSelected;
          // The label and identifier may sit on nested modifiers: gather both.
          const Node* m = &n;
          while (m) {
            if (auto l = accessibilityLabelOf(*m); l && out.label.empty()) out.label = *l;
            if (auto* i = m->element->accessibilityIdentifier(); i && out.identifier.empty())
              out.identifier = *i;
            if (auto* t = m->element->valueTrack(); t && !out.track) out.track = *t;
            m = m->children.size() == 1 ? &m->children[0] : nullptr;
          }
          out.screenFrame = n.frame;
          return true;
        }
        // What lies inside one element is not an element of its own.
        if (isAccessibilityLeaf(n) && (label || n.element->accessibilityChildren())) return false;
        // Traits just outside a label belong to it
        // (`.accessibilityLabel(_).accessibilityAddTraits(_)`).
        const AccessibilityTraits passed = n.children.size() == 1
                                               ? outside.unionWith(n.element->accessibilityTraits())
                                               : AccessibilityTraits{};
        for (const Node& c : n.children)
          if (walk(c, hidden, passed)) return true;
        return false;
      };
  return walk(*root_, false, {});
}

}  // namespace ui
