#pragma once
// The machinery behind the declarative kit (not for the program's code):
// elements (what a view value is), nodes (a resolved view with its identity,
// environment, children and frame), the graph that keeps state, animations
// and callbacks by identity between updates, and the passes that resolve,
// lay out, draw and hit-test a tree. The elements live in files by role
// (leaf_elements, layout_, effect_, identity_, interaction_ and
// lifecycle_modifiers, container_elements); graph.cpp holds the graph and
// the element defaults, resolver.cpp resolving and drawing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/native_view.h"
#include "ui/picture_cache.h"
#include "ui/view.h"

namespace ui {

struct DragGesture;
class Layer;
struct ScrollState;
struct KeptBlur;

struct Proposal {
  std::optional<double> width, height;
  friend bool operator==(const Proposal&, const Proposal&) = default;
};

struct Environment {
  Font font = Font::body();
  // Asked for around the view: a font set further in keeps monospaced digits.
  bool monospacedDigits = false;
  std::optional<Paint> foreground;
  int lineLimit = 0;
  Truncation truncation = Truncation::tail;
  double minimumScaleFactor = 1;
  double lineSpacing = 0;
  TextAlignment textAlignment = TextAlignment::leading;
  std::optional<Axis> stackAxis;
  bool disabled = false;
  ButtonStyle buttonStyle;
  ColorScheme colorScheme = ColorScheme::light;
  ContentTransition contentTransition;
};

// Up to six animatable numbers of an element (an opacity, a scale, a colour,
// a trimmed shape's colour and ends).
struct Params {
  std::array<double, 6> v{};
  int count = 0;
  friend bool operator==(const Params&, const Params&) = default;
};

// The sizes a node took for the proposals it was offered in a layout. Most
// nodes are offered one or two: those are kept in place (no allocation).
class SizeCache {
 public:
  using Entry = std::pair<Proposal, base::Size>;
  const base::Size* find(const Proposal& p) const {
    for (std::size_t i = 0; i < count_; ++i)
      if (first_[i].first == p) return &first_[i].second;
    for (const Entry& e : more_)
      if (e.first == p) return &e.second;
    return nullptr;
  }
  void add(const Proposal& p, base::Size s) {
    if (count_ < first_.size())
      first_[count_++] = {p, s};
    else
      more_.emplace_back(p, s);
  }
  void clear() {
    count_ = 0;
    more_.clear();
  }
  bool empty() const { return count_ == 0; }
  // Every proposal in the order it came, with its size.
  template <class F>
  void forEach(const F& f) const {
    for (std::size_t i = 0; i < count_; ++i) f(first_[i].first, first_[i].second);
    for (const Entry& e : more_) f(e.first, e.second);
  }

 private:
  std::array<Entry, 2> first_{};
  std::size_t count_ = 0;
  std::vector<Entry> more_;
};

struct Slot;

struct Node {
  std::shared_ptr<const Element> element;
  std::string id;
  Environment env;
  std::vector<Node> children;
  base::Rect frame;  // hosting-view space, y down
  Params params;
  std::optional<Animation> animation;  // for the changes of this update
  std::optional<Transition> transition;
  bool inserted = false;
  SizeCache sizes;  // layout cache
  // The node's slot in the graph, set when it is made, so committing and
  // drawing need no look-up by identity (null for nodes drawn going out).
  // Valid while the node is in its hosting view's tree: slots go only with
  // the views that left it.
  const Slot* slot = nullptr;
  // Numbers the nodes a graph builds: a kept node keeps its number, one
  // built again gets a new one (so a drawing may be known by them).
  std::uint64_t serial = 0;
  // The last pass that built, moved or re-parameterised a node of this
  // subtree: a backing store's walk skips a subtree unchanged since it
  // walked it last.
  std::uint64_t changedIn = 0;
  // Where the subtree drew at the last look of a window's backing store, in
  // the node's own space (what a redraw of damaged rectangles skips by).
  mutable base::Rect drawnArea;
  mutable std::uint64_t drawnStamp = 0;  // the look that set it
  // A kept view whose subtree came from the last pass, laid out at `frame`
  // and committed then: while it is placed there again, the pass neither
  // places nor commits nor syncs its subtree. Cleared once committed.
  bool keptLayout = false;
  // A kept view whose subtree came from the last pass (it holds no
  // geometry reader: a subtree with one is built again).
  bool keptSubtree = false;
  bool keptMatched = false;  // a matched-geometry effect is in the kept subtree
  // The node took the sizes its counterpart of the last pass measured: it
  // and its subtree size as that one did (Resolver::make).
  bool sizesKept = false;
};

class Resolver;
struct RenderContext;

class Element {
 public:
  virtual ~Element() = default;
  virtual std::string kind() const = 0;
  // Builds the node's children (none by default).
  virtual void expand(Node& node, Resolver& resolver) const;
  virtual base::Size sizeThatFits(Node& node, Proposal p) const;
  // Places the node at `rect` (default: every child gets the same rectangle).
  virtual void place(Node& node, base::Rect rect) const;
  virtual Params params(const Node&) const { return {}; }
  virtual void render(const Node& node, RenderContext& rc) const;
  // Appends what this node itself draws (its children aside) to `key`, so a
  // drawing of its subtree kept under that key may stand in for drawing it
  // again. False when the key cannot tell its drawings apart (the default:
  // an element that draws must say so itself, or is never kept).
  virtual bool appendDrawKey(const Node&, std::string&) const { return false; }
  // Attributes for the layout dump; false hides the node (its children show).
  virtual bool describe(const Node& node, std::string& line) const;
  // Where the first line of text in the placed node sits: the baseline's y
  // in the hosting view's space, none when no text is inside. By default
  // the first child's that has one.
  virtual std::optional<double> firstBaseline(const Node& node) const;
  // What a presentation dump adds: values drawn now that differ from the model.
  virtual void describePresentation(const Node& node, const Graph& graph, double now,
                                    std::string& line) const;
  // Draws something at its frame (hosting views take clicks there).
  virtual bool isOpaqueContent() const { return false; }
  virtual bool isEmpty() const { return false; }
  virtual bool isSpacer() const { return false; }
  // Builds its content after it is placed (resolveGeometryReaders).
  virtual bool isGeometryReader() const { return false; }
  virtual void buildContent(Node&, Resolver&) const {}
  // The explicit id that replaces the place-based part of the identity.
  virtual const Key* explicitId() const { return nullptr; }
  // Children a stack takes as its own (groups).
  virtual const std::vector<View>* groupItems() const { return nullptr; }
  virtual double layoutPriority() const { return 0; }
  // Whether this element sizes its node as `old` (of the same type) sized
  // its own, given environments that size alike and children that size as
  // the old ones did: a node made again then keeps the sizes measured last
  // time. False by default (an element that can tell says so).
  virtual bool sizesLike(const Element& /*old*/) const { return false; }

  // --- Hit testing and interaction ---
  // Maps a point from the parent's space into the children's (inverse effects).
  virtual base::Point mapPoint(const Node&, base::Point p) const { return p; }
  virtual bool isHidden() const { return false; }
  virtual bool blocksHitTesting() const { return false; }
  virtual const Shape* contentShape() const { return nullptr; }
  virtual const std::function<void()>* tapAction() const { return nullptr; }
  virtual bool isButton() const { return false; }
  virtual const std::function<void(const Click&)>* rightClickAction() const { return nullptr; }
  virtual const std::function<void(const Click&)>* pressAction() const { return nullptr; }
  virtual const std::function<void(bool)>* hoverAction() const { return nullptr; }
  virtual const std::function<DragItem()>* dragProvider() const { return nullptr; }
  virtual const std::vector<std::string>* dropTypes() const { return nullptr; }
  virtual const DropDelegate* dropDelegate() const { return nullptr; }
  virtual const std::string* accessibilityLabel() const { return nullptr; }
  virtual const std::string* accessibilityIdentifier() const { return nullptr; }
  virtual AccessibilityTraits accessibilityTraits() const { return {}; }
  // Set when the view is one accessibility element for its children.
  virtual std::optional<AccessibilityChildBehavior> accessibilityChildren() const {
    return std::nullopt;
  }
  // Drag gestures (ui/drag_gesture.h) and slider tracks (ui/slider.h).
  virtual const DragGesture* dragGesture() const { return nullptr; }
  virtual const AccessibleElement::ValueTrack* valueTrack() const { return nullptr; }
  virtual std::optional<double> opacityEffect() const { return std::nullopt; }
  // Representable views.
  virtual const std::function<std::shared_ptr<NativeView>()>* makeNative() const { return nullptr; }
  virtual const std::function<void(NativeView&)>* updateNative() const { return nullptr; }
  // Whether the representable views inside it show only within its frame
  // (a scroll view's, as a clip view shows its document's subviews).
  virtual bool clipsPlacedViews() const { return false; }
  // A kept view (Memo): its subtree may stand for evaluating it again.
  virtual bool keepsSubtree() const { return false; }
  // What a leaf says: a text's string, a symbol's name (none for others).
  virtual const std::string* content() const { return nullptr; }
  // Draws ink: a text or a symbol, what must stand out from what lies beneath.
  virtual bool isInk() const { return false; }

  // --- Damage (backing_store.cpp) ---
  // Where the children's drawing (`inner`, in their space) lands in this
  // node's space: moved, scaled, clipped or spread by its effect.
  virtual base::Rect mapDrawnArea(const Node&, const RenderContext&,
                                  const base::Rect& inner) const {
    return inner;
  }
  // Where a shape a child draws (`inner`, in its space) lies in this node's
  // space: as its drawing lands, but for what an effect spreads around it.
  virtual base::Rect mapShape(const Node& n, const RenderContext& rc,
                              const base::Rect& inner) const {
    return mapDrawnArea(n, rc, inner);
  }
  // A material that blends behind its window as well (what lies behind the
  // window shows through it blurred, ui/backdrop.h): the corner radius of
  // its shape in `frame`; none for the rest.
  virtual std::optional<double> cornerBlendingBehind(const Node&,
                                                     const base::Rect& /*frame*/) const {
    return std::nullopt;
  }
  // A layer the node shows at its presentation values, which moves without a pass.
  virtual const Layer* movingLayer() const { return nullptr; }
  // The blur radius by which drawing the node reads what was drawn before
  // it around its frame (a material, a glass view placed here); 0 when it
  // reads nothing. Its drawing then changes with what lies beneath it.
  virtual double radiusReadBeneath(const Node&) const { return 0; }
  // The matched-geometry key (namespace/id) and the geometry-change action.
  virtual const std::string* matchedKey() const { return nullptr; }
  virtual const std::function<void(base::Rect)>* geometryAction() const { return nullptr; }
};

// Measures a node through its cache.
base::Size measure(Node& node, Proposal p);

// A grid's track sizes across its lines for a cross proposal: fixed tracks
// keep their size, flexible ones share what is left within their bounds.
std::vector<double> gridTrackSizes(const std::vector<GridItem>& tracks,
                                   std::optional<double> crossP);

template <class T>
struct Animated {
  T from{}, to{};
  double start = 0;
  std::optional<Animation> animation;
  T value(double now) const;
  bool isRunning(double now) const { return animation && now - start < animation->duration(); }
  void set(const T& v) {
    from = to = v;
    animation.reset();
  }
  void retarget(const T& v, const std::optional<Animation>& a, double now) {
    if (!a) return set(v);
    from = value(now);
    to = v;
    start = now;
    animation = a;
  }
};

// What the drawing of a kept view's subtree is known by (MemoElement),
// gathered again only when a pass changed the subtree.
struct KeptDrawing {
  // The subtree's top node, the pass that last changed it and the kept
  // view's origin when this was gathered.
  std::uint64_t serial = 0, changedIn = 0;
  base::Point origin;
  bool keepable = false;  // every node was laid out
  // Its nodes, their frames from the kept view's origin and their
  // parameters; and the short key naming that look among kept pictures.
  std::string look, key;
  base::Rect frames;              // the union of its frames
  double animatedUntil = -1e300;  // the latest end of its animations
};

// A leaf under a content transition: what it showed at the last pass, and
// while a change runs, the leaf it replaces (content_transition.cpp).
struct ContentChange {
  std::shared_ptr<const Element> element;
  Environment env;
  base::Rect frame;
  std::string key;  // its drawing key: a change is a different one
  // The leaf going out and its place; `start`, `duration` and the curve of
  // the running change (none when no change runs).
  std::shared_ptr<const Element> from;
  Environment fromEnv;
  base::Rect fromFrame;
  double start = 0;
  std::optional<Animation> animation;
  bool isRunning(double now) const {
    return from && animation && now - start < animation->duration();
  }
};

// Notes what a leaf under a content transition shows now, starting a change
// when it differs from the last pass; draws a running change.
void noteContentChange(const Node& n, Slot& s, double now);
bool drawContentChange(const Node& n, RenderContext& rc);
std::string describeContentChange(const Node& n, double now);

struct Slot {
  std::uint64_t visitedIn = 0;  // the last pass that met the view
  bool laidOut = false;
  Animated<base::Rect> frame;
  Animated<Params> params;
  std::shared_ptr<void> state;
  std::optional<Key> animationValue;
  std::optional<Key> changeValue;
  std::optional<Key> taskKey;
  base::TaskHandle<void> task;
  std::optional<Key> keyframeTrigger;
  double keyframeStart = -1e300;
  // When the running keyframe track or content change ends (what animates
  // with time alone, without a pass).
  double keyframeEnd = -1e300;
  std::optional<base::Rect> geometry;
  std::function<void()> onDisappear;
  // The hosting view's tracking area for the view's hover action (0: none),
  // and its representable view with the element that last updated it.
  std::uint64_t trackingArea = 0;
  std::shared_ptr<NativeView> native;
  std::shared_ptr<const Element> nativeUpdatedBy;
  std::unique_ptr<KeptDrawing> keptDrawing;  // a kept view's
  // The blur of what lies beneath a material fill, as last made (drawing
  // keeps it: it is no input of the view).
  mutable std::shared_ptr<KeptBlur> keptBlur;
  std::unique_ptr<ContentChange> contentChange;  // a leaf's under a content transition
  // A stateful view's place in the tree when a scoped pass last looked for
  // it (child indices from the root), tried first the next time.
  std::vector<std::uint32_t> place;
};

// What a hosting view keeps between updates, by identity.
class Graph : public std::enable_shared_from_this<Graph> {
 public:
  std::unordered_map<std::string, Slot> slots;
  // Called when state changed (the hosting view schedules an update).
  std::function<void()> onInvalidate;
  // The refresh rate of the display the hosting view shows on.
  std::function<double()> framesPerSecond;
  // The animation that state changes asked for since the last update.
  std::optional<Animation> pendingAnimation;
  // A pass is due: over the whole tree (`wholeDirty`), or only over the
  // views whose own state changed (`dirtyScopes`, ids of stateful views).
  bool dirty = true;
  bool wholeDirty = true;
  std::vector<std::string> dirtyScopes;
  std::string pressed;                                        // id of the pressed button
  std::unordered_map<std::string, base::Rect> matchedFrames;  // namespace/id → frame
  std::unordered_map<std::string, std::string> matchedOwners;

  // Views that went with a transition, drawn going out until it ends.
  struct Ghost {
    Node node;
    Animated<Params> params;
  };
  std::vector<Ghost> ghosts;
  // Shadows and icons kept between draws (drawing does not change the graph
  // otherwise).
  mutable PictureCache pictures;
  // Numbers the looks of kept views' drawings (their pictures' keys).
  mutable std::uint64_t lastLook = 0;
  std::uint64_t lastSerial = 0;
  // Numbers the passes (whole and scoped): a slot whose view the running
  // pass met has `visitedIn == pass`, so no pass clears every slot first.
  std::uint64_t pass = 0;
  // Bodies of stateful and kept views evaluated so far.
  std::uint64_t bodies = 0;
  // The node whose element the resolver is expanding: state views find
  // their slot through it without a look-up by identity.
  const Node* expanding = nullptr;

  void invalidate(std::optional<Animation> animation);
  // The state of the stateful view `id` changed: only its body is due.
  void invalidateScope(const std::string& id, std::optional<Animation> animation);
  static double now();
};

// Builds the node tree of a view value.
class Resolver {
 public:
  explicit Resolver(Graph& graph) : graph_(graph) {}
  Graph& graph() { return graph_; }
  // `old`, the root of the tree this pass replaces, lends its slots to the
  // nodes built again where its own nodes stood.
  Node resolveRoot(const View& root, const Node* old = nullptr);
  // What the root starts from (the hosting view's colour scheme).
  Environment rootEnvironment;
  // Resolves `old`'s element again under `parent`, with the same identity
  // (and `old`'s subtree lending its slots as above).
  Node remake(const Node& old, const Node& parent);
  // Appends the nodes of `view` (several for groups, none for empty views).
  void append(std::vector<Node>& out, const View& view, const Node& parent,
              std::string_view component);
  // One child node (empty views included), for modifiers.
  Node child(const View& view, const Node& parent, std::string_view component);
  // The slot of a node being made (set before its element expands it).
  static Slot& slotOf(const Node& n) { return const_cast<Slot&>(*n.slot); }

  // Callbacks to run after layout.
  std::vector<std::function<void()>> afterLayout;

  // The `.animation(_, value)` in force while resolving a subtree.
  struct Override {
    bool set = false;
    std::optional<Animation> animation;
  };
  Override override;
  // A geometry reader was resolved: its content waits for its placement.
  bool hasGeometryReaders = false;
  // The vertical scroll view whose content is being resolved (none outside
  // one): lazy stacks in it build only the rows in view.
  std::shared_ptr<ScrollState> scroll;
  // The hosting view's height, the most a scroll view not yet placed can
  // show (0: not known).
  double viewportGuess = 0;
  // The height a parent proposes, whatever its own proposal (a frame of a
  // fixed height), to the child it makes next: `make` hands it on to that
  // child's expansion alone (`proposedToExpanding`), so a scroll view learns
  // what it will show before it is placed.
  std::optional<double> proposedHeight;
  std::optional<double> proposedToExpanding;
  // The kept views (Memo) of the tree this pass replaces, by identity: one
  // whose inputs did not change takes its old subtree from there.
  std::unordered_map<std::string, Node*> kept;
  // Stateful views whose state changed since the last pass: a kept subtree
  // that holds one is evaluated again.
  std::vector<std::string> dirtyScopes;
  // Records the kept views under `old` (a tree this pass replaces).
  void keepFrom(Node& old);

 private:
  // `old`: the node of the replaced tree with the same identity at the same
  // place, whose slot the new node takes (null: found by identity).
  Node make(const View& view, const Node* parent, std::string id, const Node* old);
  // The node of the replaced tree standing where the child `id` of the node
  // being expanded is made: the child at the same place, or the one after it
  // (a sibling before it went). Null when neither has that identity.
  const Node* counterpart(const std::string& id);
  Graph& graph_;
  // The counterpart of the node being expanded, and the place of its next
  // child to look at.
  const Node* oldParent_ = nullptr;
  std::size_t oldNext_ = 0;
};

// The traits of the accessibility element labelled at `n`: those on the
// modifiers of its single-child chain, `n` included, with `outside` (those
// on the modifiers just around it).
AccessibilityTraits chainTraits(const Node& n, AccessibilityTraits outside);
// The accessibility label of the element at `n`: its own, or, for an
// element that combines its children, theirs joined with ", ". None when
// it has neither.
std::optional<std::string> accessibilityLabelOf(const Node& n);
// Whether the nodes below `n` belong to its element rather than being
// elements of their own.
bool isAccessibilityLeaf(const Node& n);

// Builds and places the content of the geometry readers under `node`, which
// is placed already; readers inside that content follow in the same walk.
void resolveGeometryReaders(Node& node, Resolver& resolver);

struct RenderContext {
  cairo_t* cr;
  const Graph& graph;
  double now;
  // Parameters of views drawn going out (not in the graph any more).
  std::unordered_map<std::string, Params> ghostParams{};
  base::Rect frameOf(const Node& n) const;
  Params paramsOf(const Node& n) const;
  void renderChildren(const Node& n);
  // Union of the presented frames below `n`, grown by `slack` of its size
  // (the bounds of offscreen effects).
  base::Rect subtreeBounds(const Node& n, double slack = 0.25) const;
  // A union of frames grown so, as subtreeBounds grows it.
  static base::Rect grownForEffects(const base::Rect& frames, double slack = 0.25);
  // A key for how the children of `n` draw now, relative to its frame; false
  // when one of them cannot say.
  bool drawKey(const Node& n, std::string& key) const;
  // Drawing only part of a window's picture: subtrees whose area drawn at
  // the look stamped so lies outside the clip are skipped (0: none are).
  std::uint64_t cullStamp = 0;
  bool isVisible(const Node& n) const;
  // Leaves the ink (texts and symbols) out, drawing what lies beneath it
  // (ui/ink.h); kept pictures, which hold the ink, are not used then.
  bool hidesInk = false;
  // A context for drawing into `into` what this one draws.
  RenderContext into(cairo_t* into) const {
    RenderContext inner{into, graph, now, ghostParams};
    inner.hidesInk = hidesInk;
    return inner;
  }
};

void renderNode(const Node& node, RenderContext& rc);

// Interaction lookups used by the hosting view.
struct Interactive {
  const Node* node = nullptr;
  base::Rect frame;  // the hit region's rectangle, hosting space
};

}  // namespace ui
