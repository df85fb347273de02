#pragma once
// A window's retained picture: the pixels it drew last, and what it drew
// them from (its layers by their presentation values, and each hosted view
// tree node by node: the area the node's subtree draws on and a key of its
// own look), so that drawing again redraws only the rectangles that
// changed: where nodes or layers came, went, moved, animated or changed,
// and where a moving layer (ui/layer_view.h) was and is. A change of size,
// scale or layer tree redraws the whole picture. What paints under the
// window's first hosting view (a bar's material and fills) is kept as a
// picture of its own, put down under each redrawn rectangle instead of being
// drawn there again.
//
// The window owns it; renderWindow uses it. The picture it hands out is
// shared by value and never changes for its holders: while one holds it, the
// next draw starts from a copy. Main thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/layer.h"

namespace ui {

class Window;
class HostingView;
struct Node;

class BackingStore {
 public:
  BackingStore();
  ~BackingStore();
  BackingStore(const BackingStore&) = delete;
  BackingStore& operator=(const BackingStore&) = delete;

  // Brings the picture up to date at `scale` (pixels per point), drawing
  // the window's content (ui/renderer.h) clipped to what changed, and
  // returns it.
  Bitmap draw(const Window& window, double scale);

  // The rectangles the last draw redrew, in pixels from the picture's top
  // left (the whole picture when it was drawn whole; none when nothing
  // changed), and the pixels they cover.
  const std::vector<base::Rect>& lastDamage() const { return damage_; }
  double lastDamagedPixels() const;
  // The nodes the last draw looked at again, and those it kept as they were
  // (subtrees no pass changed since the draw before).
  std::size_t lastWalkedNodes() const { return walked_; }
  std::size_t lastKeptNodes() const { return kept_; }

  // A hash of what moves in the window without a pass (its moving layers
  // at their presentation values), for screens deciding whether to look
  // again; `animating` is set when one of them animates at `now`.
  std::uint64_t movingLook(double now, bool& animating) const;

  // The next draw redraws everything.
  void forget();

  struct Tree;

  // A layer as last drawn: its look, and what its delegate is (looked up
  // when the layer or its delegate is new to its place). What the look was
  // taken from stands while the layer's revision does and it has no
  // animations: a draw then takes nothing of it again.
  struct LayerLook {
    const Layer* layer = nullptr;
    std::weak_ptr<const Layer> alive;  // whether `layer` is the one looked up
    const LayerDelegate* delegate = nullptr;
    std::uint64_t key = 0;
    int ownLook = 0;  // which of the views that draw themselves it is
    const HostingView* hosting = nullptr;
    bool taken = false;  // the rest is the layer's at `revision`
    std::uint64_t revision = 0;
    bool shown = false;  // neither hidden nor clear
    bool plain = false;  // composites its sublayers plainly (no group effects)
    // Where its sublayers' space lies in its superlayer's.
    base::Point position, anchorPoint;
    base::Rect bounds;
    Transform transform;
    bool flipped = false;
  };
  struct Host;
  struct WalkScratch;

 private:
  Bitmap picture_;
  double scale_ = 0;
  std::uint64_t windowKey_ = 0;
  std::vector<LayerLook> layers_;
  std::vector<Tree> trees_;
  std::vector<base::Rect> damage_;
  std::uint64_t stamps_ = 0;
  std::size_t walked_ = 0, kept_ = 0;
  // What paints under the first hosting view, and the look it was drawn at.
  Bitmap under_;
  std::uint64_t underKey_ = 0;
  // Kept between draws so that a draw allocates nothing of its own.
  std::vector<Host> hosts_;
  std::vector<Tree> nextTrees_;
  std::vector<base::Rect> local_;
  std::unique_ptr<WalkScratch> walkScratch_;
};

}  // namespace ui
