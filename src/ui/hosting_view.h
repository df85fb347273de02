#pragma once
// A view that hosts a declarative root. It resolves the root into a node
// tree, lays it out at its bounds on demand (after state changes, on the next
// turn of the main thread, or at once through layoutSubtreeIfNeeded), reports
// its fitting size, draws the tree at presentation values, hit-tests it, turns
// clicks into taps and button actions, hovers into onHover calls through
// tracking areas, and places representable views as subviews. A placed view
// is drawn and hit-tested at its node's place in the tree's order: content
// declared before it lies beneath it, content declared after it lies over
// it and takes the clicks there.
//
// Hosting views are flipped: the declarative tree's frames have their origin
// at the top left, y down.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/observable.h"
#include "ui/dragging_session.h"
#include "ui/native_view.h"
#include "ui/view.h"

namespace ui {

class Element;
class Graph;
class Resolver;
struct Node;
struct Slot;

// What a hosting view's content asks of the window it is the content view
// of: at least its smallest size, at most its largest, and its ideal size as
// the view's own.
namespace SizingOptions {
inline constexpr unsigned minSize = 1u << 0;
inline constexpr unsigned intrinsicContentSize = 1u << 1;
inline constexpr unsigned maxSize = 1u << 2;
inline constexpr unsigned standardBounds = minSize | intrinsicContentSize | maxSize;
}  // namespace SizingOptions

class HostingView : public NativeView {
 public:
  explicit HostingView(View root = View());
  // A body that is evaluated again on every update (after invalidate()).
  explicit HostingView(std::function<View()> body);
  ~HostingView() override;

  std::string kind() const override { return "HostingView"; }
  bool isFlipped() const override { return true; }

  void setRootView(View root);
  void setBody(std::function<View()> body);
  // The models the root reads changed: update on the next turn.
  void invalidate();
  // Resolves, lays out and runs the view callbacks now.
  void update();
  bool needsUpdate() const;
  // Passes over the whole tree run so far (resolve, lay out, commit), and
  // passes over only the views whose own state changed.
  std::uint64_t passCount() const { return passes_; }
  std::uint64_t scopedPassCount() const { return scopedPasses_; }
  // Layouts of the resolved tree at a new size (no body evaluated).
  std::uint64_t relayoutCount() const { return relayouts_; }
  // Bodies of the views with state of their own or kept inputs (WithState,
  // Observing, Memo) evaluated so far, in passes of either kind.
  std::uint64_t bodyCount() const;
  void layout() override;
  // A view that comes into a window is laid out on the next turn, as a
  // window's display cycle would, so that its geometry and appear callbacks
  // run without anyone drawing or hit-testing it first.
  void viewDidMoveToWindow() override;
  // The content's ideal size.
  base::Size fittingSize() override;
  base::Size sizeThatFits(std::optional<double> width, std::optional<double> height);
  // As the content view of a window, with `minSize` or `maxSize`, the view
  // keeps the window's content size within its content's smallest and
  // largest sizes after every update (the window's top edge stays). None
  // unless the owner asks: most of the program's windows place and size
  // themselves.
  unsigned sizingOptions = 0;
  // Told after an update that changed the content's ideal size (its
  // intrinsic content size), so that a window sized to it can follow.
  std::function<void(base::Size)> onFittingSizeChange;
  // The view's own appearance (NSView.appearance); none follows the
  // application's, and the tree is resolved again when that changes.
  std::optional<ColorScheme> appearance;
  ColorScheme effectiveColorScheme() const override;

  // --- The tree ---
  const Node* rootNode() const;
  // Counts the updates, so that a screen can tell whether the tree may draw
  // differently than when it last looked.
  std::uint64_t updateCount() const { return updates_; }
  // Whether a frame, an effect, a keyframe track or a transition animates at
  // media time `now`, so that the drawing changes with time alone.
  bool isAnimating(double now) const;
  // The declarative tree as text, one node a line; frames at their model
  // values, or where they are drawn now with `presentation`.
  std::string layoutDump(bool presentation = false) const;

  // --- Events ---
  NativeView* hitTest(base::Point pointInSuperview) override;
  void mouseDown(const MouseEvent& e) override;
  void mouseUp(const MouseEvent& e) override;
  void mouseDragged(const MouseEvent& e) override;
  void rightMouseDown(const MouseEvent& e) override;
  void mouseEntered(const MouseEvent& e, const TrackingArea& area) override;
  void mouseExited(const MouseEvent& e, const TrackingArea& area) override;

  // --- Scrolling (scroll_view.cpp) ---
  // Moves the innermost scroll view under the pointer that can still move
  // that way; the rest of the tree is left alone.
  void scrollWheel(const ScrollWheelEvent& e) override;
  // Scrolls the view labelled or identified `query` into its scroll views'
  // visible parts (laid out at once). None when no such view shows here;
  // false when a scroll view around it cannot show it.
  std::optional<bool> scrollToVisible(std::string_view query);

  // --- Drag and drop (points in this view's space) ---
  std::optional<DragItem> dragItemAt(base::Point p);
  // What the view under `p` offers to drag, with that view's frame here.
  struct DragOffer {
    DragItem item;
    base::Rect frame;
    Bitmap picture;  // the offering view drawn alone, at its frame's size
  };
  std::optional<DragOffer> dragOfferAt(base::Point p);
  std::optional<DropOperation> dragMoved(base::Point p, const DragItem& item);
  void dragExited(const DragItem& item);
  bool performDrop(base::Point p, const DragItem& item);

  // --- As the source of a drag (screen coordinates; a drag session calls
  // them) ---
  virtual void draggingSessionWillBegin(DraggingSession& /*session*/, base::Point /*point*/) {}
  // Within the program every operation; outside it copies.
  virtual unsigned sourceOperationMask(DraggingContext context) const;
  virtual void draggingSessionEnded(DraggingSession& /*session*/, base::Point /*point*/,
                                    unsigned /*operation*/) {}

  bool findAccessibleContent(std::string_view query, AccessibleElement& out) const override;
  void dumpContent(std::string& out, int indent) const override;
  void draw(cairo_t* cr) const override;
  // The layers of the views the content places are drawn by draw().
  bool drawsSublayer(const Layer& sublayer) const override;

  // For a window's backing store (ui/backing_store.h): the graph the tree
  // draws from, and the look whose drawn areas let a partial redraw skip
  // what lies outside its clip (0: none).
  const Graph& graph() const { return *graph_; }
  mutable std::uint64_t cullStamp = 0;

  // Leaves the texts and symbols out of the drawing, so that it shows what
  // lies beneath them (ui/ink.h); whoever keeps a picture of the view draws
  // it again. A drawing option, like the cull stamp.
  void setHidesInk(bool hides) const { hidesInk_ = hides; }
  bool hidesInk() const { return hidesInk_; }

 private:
  // A mouse down as its handlers hear it, on screen.
  Click clickOf(const MouseEvent& e) const;
  void scheduleUpdate();
  bool updateScopes();
  std::optional<std::size_t> settlingNode(const std::vector<Node*>& path);
  // Lays the resolved tree out again at a new size (layout()).
  void relayout();
  void layOutAgain(Resolver& resolver, const std::optional<Animation>& animation,
                   std::vector<Node>& readerContent, double now,
                   std::vector<std::function<void()>>& geometry);
  void releaseGone(const std::vector<Node>& oldScopes, const std::vector<Node>& readerContent,
                   std::vector<std::function<void()>>& disappeared);
  // Hears the application's appearance change (once a platform is installed).
  void watchAppearance();
  // Builds the lazy rows of the scroll views here until one labelled or
  // identified `query` is built (scroll_view.cpp).
  bool buildLazyRowFor(std::string_view query);
  // Records when the last running animation ends, after a pass.
  void noteAnimationEnds();
  void noteAnimationEnd(const Slot& slot);
  void addGhosts(const Node& old, const Animation& animation, double now);
  // `clip`: where the views placed in `n`'s subtree show (the scroll views
  // around it); none: anywhere.
  void commit(Node& n, double now, std::vector<std::function<void()>>& geometry,
              const std::optional<base::Rect>& clip);
  void syncNode(const Node& n, Slot& s, const std::optional<base::Rect>& clip);
  // A view went: its tracking area and representable view go with it.
  void releaseSlot(Slot& s);
  void updateWindowTracking();
  void hoverChanged(std::uint64_t area, bool inside);
  // Reports the pointer at `p` (this view's space) to the drag gesture of `n`.
  void dragTo(const Node& n, base::Point p);

  std::shared_ptr<Graph> graph_;
  std::unique_ptr<Node> root_;
  View view_;
  std::function<View()> body_;
  std::optional<base::Subscription> appearanceWatch_;
  bool scheduled_ = false;
  std::uint64_t updates_ = 0;
  double animatedUntil_ = -1e300;  // media time the last animation ends
  std::optional<base::Rect> laidOutBounds_;
  mutable bool hidesInk_ = false;
  // The content's ideal size after the last update, while someone listens.
  std::optional<base::Size> lastFitting_;
  void noteFittingSize();
  void fitWindowToContent();
  void updatePass();
  std::uint64_t passes_ = 0;
  std::uint64_t scopedPasses_ = 0;
  std::uint64_t relayouts_ = 0;
  // A pass added, moved or removed a tracking area or a representable view.
  bool trackingChanged_ = false;
  // A pass updated a representable view in place: what it tracks may have
  // changed, where it lies did not.
  bool representableUpdated_ = false;
  std::string pressed_;
  // The drag gesture the press went to: where it began, whether it has moved far enough.
  struct DragInProgress {
    base::Point start;
    bool started = false;
  };
  std::optional<DragInProgress> drag_;
  std::string dropTarget_;
  // The hover views by tracking area, with the rectangle their area covers.
  struct Hover {
    std::shared_ptr<const Element> element;
    base::Rect rect;
  };
  std::unordered_map<std::uint64_t, Hover> hovers_;
  // The representable views the content places (a few).
  std::vector<const NativeView*> placed_;
  bool isPlaced(const NativeView& v) const;
  void unplace(const std::shared_ptr<NativeView>& v);
};

// A hosting view that takes the first click of an inactive application.
class FirstClickHostingView : public HostingView {
 public:
  using HostingView::HostingView;
  std::string kind() const override { return "FirstClickHostingView"; }
  bool acceptsFirstMouse(const MouseEvent&) const override { return true; }
};

}  // namespace ui
