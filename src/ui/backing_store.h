#pragma once
// A window's retained picture: the pixels it drew last, and what it drew
// them from (its layers by their presentation values, and each hosted view
// tree node by node: the area the node's subtree draws on and a key of its
// own look), so that drawing again redraws only the rectangles that
// changed: where nodes or layers came, went, moved, animated or changed,
// and where a moving layer (ui/layer_view.h) was and is. A change of size,
// scale or layer tree redraws the whole picture.
//
// The window owns it; renderWindow uses it. The picture it hands out is
// shared by value and never changes for its holders: while one holds it, the
// next draw starts from a copy. Main thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/geometry.h"
#include "ui/bitmap.h"

typedef struct _cairo cairo_t;

namespace ui {

class Window;
class HostingView;
class Layer;
struct Node;

class BackingStore {
 public:
  BackingStore();
  ~BackingStore();
  BackingStore(const BackingStore&) = delete;
  BackingStore& operator=(const BackingStore&) = delete;

  // Brings the picture up to date at `scale` (pixels per point), calling
  // `draw` (which draws the window in points, y down, from its top left)
  // with a context clipped to what changed, and returns it.
  Bitmap draw(const Window& window, double scale, const std::function<void(cairo_t*)>& draw);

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

 private:
  struct LayerLook {
    const Layer* layer;
    std::uint64_t key;
  };
  Bitmap picture_;
  double scale_ = 0;
  std::uint64_t windowKey_ = 0;
  std::vector<LayerLook> layers_;
  std::vector<Tree> trees_;
  std::vector<base::Rect> damage_;
  std::uint64_t stamps_ = 0;
  std::size_t walked_ = 0, kept_ = 0;
};

}  // namespace ui
