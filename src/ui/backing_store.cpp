#include "ui/backing_store.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "ui/backdrop.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/kit_internal.h"
#include "ui/layer.h"
#include "ui/layer_view.h"
#include "ui/look_hash.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace ui {

namespace {

// The views that draw themselves from more than their layers.
enum OwnLook { kPlain, kVisualEffect, kGlass, kBox };

OwnLook ownLookOf(const LayerDelegate* d) {
  if (dynamic_cast<const VisualEffectView*>(d)) return kVisualEffect;
  if (dynamic_cast<const GlassEffectView*>(d)) return kGlass;
  if (dynamic_cast<const Box*>(d)) return kBox;
  return kPlain;
}

// What the views that draw themselves draw from besides their layers.
void addOwnLook(LookHash& h, const LayerDelegate* d, int kind) {
  // They draw in the appearance's colours.
  if (kind != kPlain)
    h.add(static_cast<std::uint64_t>(static_cast<const NativeView*>(d)->effectiveColorScheme()));
  if (kind == kVisualEffect) {
    const auto* v = static_cast<const VisualEffectView*>(d);
    h.add(static_cast<std::uint64_t>(v->material)).add(static_cast<std::uint64_t>(v->blendingMode));
    h.add(static_cast<std::uint64_t>(v->state))
        .add(static_cast<const void*>(v->maskImage().surface()));
    const CapInsets& c = v->maskCapInsets();
    h.add(c.top).add(c.left).add(c.bottom).add(c.right);
  } else if (kind == kGlass) {
    const auto* g = static_cast<const GlassEffectView*>(d);
    h.add(static_cast<std::uint64_t>(g->style)).add(g->cornerRadius).add(g->tintColor.has_value());
    if (g->tintColor) h.add(*g->tintColor);
  } else if (kind == kBox) {
    const auto* b = static_cast<const Box*>(d);
    h.add(static_cast<std::uint64_t>(b->boxType)).add(b->fillColor).add(b->borderColor);
    h.add(b->borderWidth).add(b->cornerRadius);
  }
}

// A layer and its sublayers at their presentation values.
std::uint64_t layerKey(const Layer& layer, double now) {
  LookHash h;
  if (layer.hasAnimations())
    h.add(layer.presentation(now));
  else
    h.add(layer.model());
  h.add(layer.isGeometryFlipped()).add(static_cast<const void*>(layer.delegate()));
  h.add(static_cast<std::uint64_t>(layer.sublayers().size()));
  for (const auto& sub : layer.sublayers()) h.add(layerKey(*sub, now));
  return h.value();
}

}  // namespace

// One hosting view's tree as last drawn.
struct BackingStore::Tree {
  // Kept subtrees' entries are copied at every walk: no padding.
  struct Entry {
    std::uint64_t key = 0;  // the node's own look, its children aside
    base::Rect area;        // where the subtree draws, in the node's space
    std::uint64_t serial = 0;
    std::uint32_t size = 1;  // entries in its subtree, itself included
    bool still = true;       // nothing in the subtree animates
    bool moving = false;     // a moving layer is in the subtree
    bool beneath = false;    // a node that reads what lies beneath it is in the subtree
  };
  // A moving layer's node, with its ancestors (root first, itself last).
  struct Moving {
    std::vector<const Node*> path;
    std::size_t at = 0;  // its place in the entries
    std::uint64_t key = 0;
    base::Rect area;
    // Where it drew, in bands (coverOf), when known (in hosting space).
    std::vector<base::Rect> cover;
    bool covered = false;
  };
  const HostingView* view = nullptr;
  std::weak_ptr<const NativeView> alive;  // whether `view` still is
  cairo_matrix_t toDevice{};
  std::uint64_t updates = 0;
  std::uint64_t pass = 0;   // the view's last pass when it was walked
  std::uint64_t stamp = 0;  // kept while the tree is walked from the one before
  bool animating = false;
  std::vector<Entry> entries;  // preorder, under one entry for the roots
  std::vector<Moving> moving;
  // A node that blurs what was drawn before it (a glass, a material): its
  // place in the entries, the area it reads and the area its blur covers
  // (a pixel of room around its frame), in hosting space.
  struct Beneath {
    std::size_t at = 0;
    base::Rect read, shape;
    double reach = 0;   // how far past its shape it reads
    double spread = 0;  // how far past a change beneath it its blur changes
    // What a change of what lies beneath it redraws: its shape within the
    // blur's spread of the change (the blur is made again around the
    // change alone, from what it kept of the rest, ui/backdrop.h).
    base::Rect redrawnBeneath(const base::Rect& change) const {
      return change.insetBy(-spread, -spread).intersection(shape);
    }
    // What a change of the node or of a view around it inside `read`
    // redraws: all `read` when the change covers its shape (the blur may
    // have moved or changed itself), else as a change beneath it.
    base::Rect redrawnFor(const base::Rect& change) const {
      if (change.contains(shape)) return read;
      return redrawnBeneath(change);
    }
  };
  std::vector<Beneath> beneath;  // in drawing order
};

struct BackingStore::Host {
  const HostingView* view;
  cairo_matrix_t toDevice;  // the matrix its body draws under
};

// What a walk writes, kept between draws so that a walk allocates nothing.
struct BackingStore::WalkScratch {
  struct Fresh {
    Tree::Entry entry;
    std::size_t at;  // its place in the walked tree's entries
  };
  // The walked tree's entries in order: runs kept from the tree before
  // (`from` there, `count` long) and entries walked again (`from` in fresh).
  struct Piece {
    std::size_t from;
    std::uint32_t count;
    bool fresh;
  };
  std::vector<Fresh> fresh;
  std::vector<Piece> pieces;
  // Where in the entries each damaged area came from: the node's place and
  // the end of its subtree's.
  std::vector<std::pair<std::size_t, std::size_t>> damageAt;
  // A moving picture's bands and rows, and the picture whose ink was
  // measured last with the columns its ink reaches in each band (inkBands).
  std::vector<base::Rect> cover, rows;
  // What blurs beneath a moving layer made again.
  std::vector<base::Rect> changes;
  std::vector<double> edges;
  std::vector<std::pair<double, double>> runs;  // a band's runs across (merge)
  Bitmap inkOf;
  std::vector<std::pair<int, int>> ink;
};

namespace {

using Tree = BackingStore::Tree;
using WalkScratch = BackingStore::WalkScratch;

// Walks a tree in preorder, recording each node's look and drawn area and
// comparing them with the walk before (entries at the same place); where a
// node's own look differs, the old and new areas of its subtree are
// damaged (in hosting space, through its ancestors' effects). Subtrees no
// pass changed keep their entries: when they stand where they stood, the
// tree before is taken over and only the entries walked again are written
// (a hover or a badge writes a tile's entries, not the bar's).
class Walker {
 public:
  Walker(const RenderContext& rc, Tree* before, Tree& after, std::vector<base::Rect>& damage,
         WalkScratch& scratch)
      : rc_(rc), before_(before), after_(after), damage_(damage), s_(scratch) {
    s_.fresh.clear();
    s_.pieces.clear();
    s_.damageAt.clear();
  }

  std::size_t walked = 0, kept = 0;

  void walkRoots(const std::vector<const Node*>& roots) {
    const std::uint64_t key = LookHash().add(static_cast<std::uint64_t>(roots.size())).value();
    const bool same = before_ && !before_->entries.empty() && before_->entries[0].key == key;
    const std::size_t top = push({key, base::Rect::null()});
    std::size_t was = same ? 1 : kNone;
    base::Rect area = base::Rect::null();
    for (const Node* r : roots) {
      area = area.unionWith(walk(*r, was));
      if (was != kNone) was += before_->entries[was].size;
    }
    s_.fresh[top].entry.size = static_cast<std::uint32_t>(pos_);
    s_.fresh[top].entry.area = area;
    if (before_ && !same)
      damaged(
          area.unionWith(before_->entries.empty() ? base::Rect::null() : before_->entries[0].area),
          0, pos_);
    readAgainWhereBeneathChanged();
    finish();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Damage from the node at `at` (its place in the entries) whose subtree
  // ends before `end`.
  void damaged(const base::Rect& r, std::size_t at, std::size_t end) {
    damage_.push_back(r);
    s_.damageAt.emplace_back(at, end);
  }

  // A blur drawn from what lies beneath it is drawn again where something
  // drawn before it changed within its reach: a redraw clipped to the change
  // alone would put its last blur back (ui/backdrop.h). A change of the
  // blur itself, or of a view around it (an ancestor) over all its shape,
  // has it drawn again from all it reads; a change of what lies beneath it
  // only, its shape within the blur's reach of the change. In drawing
  // order, so that a blur beneath another counts as a change there.
  void readAgainWhereBeneathChanged() {
    std::sort(after_.beneath.begin(), after_.beneath.end(),
              [](const Tree::Beneath& a, const Tree::Beneath& b) { return a.at < b.at; });
    for (const Tree::Beneath& b : after_.beneath) {
      const std::size_t count = damage_.size();
      for (std::size_t k = 0; k < count; ++k) {
        const auto [at, end] = s_.damageAt[k];
        if (at > b.at || !damage_[k].intersects(b.read)) continue;
        const bool around = at == b.at || end > b.at;
        const bool whole = at == b.at || (around && damage_[k].contains(b.shape));
        const base::Rect redrawn = whole    ? b.read
                                   : around ? b.redrawnFor(damage_[k])
                                            : b.redrawnBeneath(damage_[k]);
        if (!redrawn.isEmpty()) damaged(redrawn, b.at, b.at + 1);
        if (whole) break;
      }
    }
  }

  // An entry walked again.
  std::size_t push(const Tree::Entry& e) {
    s_.fresh.push_back({e, pos_});
    s_.pieces.push_back({s_.fresh.size() - 1, 1, true});
    ++pos_;
    return s_.fresh.size() - 1;
  }
  // A kept subtree's entries, from `was` before.
  void keep(std::size_t was, std::uint32_t count) {
    if (was != pos_) aligned_ = false;
    WalkScratch::Piece* last = s_.pieces.empty() ? nullptr : &s_.pieces.back();
    if (last && !last->fresh && last->from + last->count == was)
      last->count += count;
    else
      s_.pieces.push_back({was, count, false});
    pos_ += count;
  }
  // Lays the entries out. Where every kept run stands where it stood and
  // the tree has as many entries as before, the entries walked again fill
  // exactly the places of those the walk did not keep: they are written
  // over the tree before. Else it is put together run by run.
  void finish() {
    std::vector<Tree::Entry>& out = after_.entries;
    if (aligned_ && before_ && pos_ == before_->entries.size()) {
      out = std::move(before_->entries);
      before_->entries.clear();
      for (const WalkScratch::Fresh& f : s_.fresh) out[f.at] = f.entry;
      return;
    }
    out.clear();
    out.reserve(pos_);
    for (const WalkScratch::Piece& p : s_.pieces) {
      if (p.fresh) {
        out.push_back(s_.fresh[p.from].entry);
        continue;
      }
      const auto from = before_->entries.begin() + static_cast<std::ptrdiff_t>(p.from);
      out.insert(out.end(), from, from + p.count);
    }
  }

  std::uint64_t ownKey(const Node& n) {
    LookHash h;
    h.add(static_cast<const void*>(typeid(*n.element).name()));
    if (n.element->isHidden()) return h.add(true).value();
    h.add(rc_.frameOf(n));
    const Params p = rc_.paramsOf(n);
    for (int i = 0; i < p.count; ++i) h.add(p.v[i]);
    scratch_.clear();
    if (n.element->appendDrawKey(n, scratch_))
      h.add(std::string_view(scratch_));
    else
      h.add(n.serial);
    h.add(static_cast<std::uint64_t>(n.children.size()));
    // What animates with time alone draws anew at every look.
    const Slot* s = n.slot;
    if (s &&
        (s->frame.isRunning(rc_.now) || s->params.isRunning(rc_.now) || rc_.now < s->keyframeEnd))
      h.add(rc_.now);
    if (const Layer* l = n.element->movingLayer()) h.add(layerKey(*l, rc_.now));
    return h.value();
  }

  base::Rect toHosting(base::Rect r) const {
    for (auto it = stack_.rbegin(); it != stack_.rend() && !r.isNull(); ++it)
      r = (*it)->element->mapDrawnArea(**it, rc_, r);
    return r;
  }

  // Whether nothing in the subtree animates now (a kept view draws from its
  // kept picture then, which may differ from drawing it in the last bit).
  static bool isStill(const Node& n, double now) {
    const Slot* s = n.slot;
    return s && s->laidOut && !s->frame.isRunning(now) && !s->params.isRunning(now) &&
           now >= s->keyframeEnd;
  }

  // Whether the subtree at `was` before is `n`'s, unchanged since: no pass
  // built, moved or re-parameterised a node of it, nothing in it animated
  // then (so nothing does now) and no layer in it moves by itself. Nodes
  // drawn going out have no slot, and no pass marks them.
  bool unchanged(const Node& n, std::size_t was) const {
    if (was == kNone || !n.slot) return false;
    const Tree::Entry& b = before_->entries[was];
    return b.serial == n.serial && b.still && !b.moving && !b.beneath &&
           n.changedIn <= before_->pass;
  }

  base::Rect walk(const Node& n, std::size_t was) {
    if (unchanged(n, was)) {
      // Its entries, areas and culling stamps stand as they are.
      const Tree::Entry& from = before_->entries[was];
      keep(was, from.size);
      kept += from.size;
      return from.area;
    }
    ++walked;
    const std::size_t begin = pos_;
    const std::uint64_t key = ownKey(n);
    const std::size_t at = push({key, base::Rect::null(), n.serial});
    bool same = was != kNone && before_->entries[was].key == key;
    const std::size_t movingBefore = after_.moving.size();
    const std::size_t beneathBefore = after_.beneath.size();
    base::Rect inner = base::Rect::null();
    stack_.push_back(&n);
    std::size_t childWas = same ? was + 1 : kNone;
    const bool outerStill = still_;
    still_ = isStill(n, rc_.now);
    for (const Node& c : n.children) {
      inner = inner.unionWith(walk(c, childWas));
      if (childWas != kNone) childWas += before_->entries[childWas].size;
    }
    Tree::Entry& entry = s_.fresh[at].entry;
    entry.still = still_;
    if (same && n.element->keepsSubtree() && before_->entries[was].still != still_) same = false;
    still_ = outerStill && still_;
    if (n.element->movingLayer()) {
      const Layer* layer = n.element->movingLayer();
      Tree::Moving& m = after_.moving.emplace_back();
      m.path = stack_;
      m.at = begin;
      m.key = layerKey(*layer, rc_.now);
      m.area = presentedArea(*layer, rc_.now);
    }
    stack_.pop_back();
    if (const double radius = n.element->radiusReadBeneath(n); radius > 0) {
      const double reach = blurBeneathReach(radius);
      const base::Rect frame = rc_.frameOf(n).unionWith(n.frame);
      const base::Rect read = toHosting(frame.insetBy(-reach, -reach));
      const base::Rect shape = toHosting(frame.insetBy(-1, -1));
      // The reach in hosting space: an ancestor that enlarges it shows as
      // much (one that clips it keeps the node's own).
      const double measured =
          std::max(read.width() - shape.width(), read.height() - shape.height()) / 2;
      const double inHosting = std::max(reach, measured + 1);
      // How far a change beneath it shows, at the window's scale; where an
      // ancestor scales it, as far as it reads.
      const double spread =
          std::abs(measured + 1 - reach) < 0.5
              ? std::min(reach, blurBeneathSpread(radius, std::abs(after_.toDevice.xx)))
              : inHosting;
      after_.beneath.push_back({begin, read, shape, inHosting, spread});
    }
    entry.moving = after_.moving.size() != movingBefore;
    entry.beneath = after_.beneath.size() != beneathBefore;
    base::Rect area = base::Rect::null();
    // What a node draws lies in its frame (with a margin for strokes and
    // smoothing), but for a moving layer's.
    if (!n.element->isHidden())
      area = (n.element->movingLayer() ? base::Rect::null() : rc_.frameOf(n).insetBy(-3, -3))
                 .unionWith(n.element->mapDrawnArea(n, rc_, inner));
    entry.size = static_cast<std::uint32_t>(pos_ - begin);
    entry.area = area;
    n.drawnArea = area;
    n.drawnStamp = after_.stamp;
    if (was != kNone && !same)
      damaged(toHosting(area.unionWith(before_->entries[was].area)), begin, pos_);
    return area;
  }

  const RenderContext& rc_;
  Tree* before_;
  Tree& after_;
  std::vector<base::Rect>& damage_;
  WalkScratch& s_;
  std::size_t pos_ = 0;  // where the next entry goes
  bool aligned_ = true;  // every kept run so far stands where it stood
  std::vector<const Node*> stack_;
  std::string scratch_;
  bool still_ = true;
};

// What a hosting view draws: its tree and the views going out.
template <class F>
void withTrees(const HostingView& view, double now, const F& f) {
  const Node* root = view.rootNode();
  const Graph& graph = view.graph();
  RenderContext rc{nullptr, graph, now};
  std::vector<const Node*> roots;
  if (root) roots.push_back(root);
  for (const Graph::Ghost& g : graph.ghosts) {
    if (!g.params.isRunning(now)) continue;
    rc.ghostParams[g.node.id] = g.params.value(now);
    roots.push_back(&g.node);
  }
  f(rc, roots);
}

// Walks the layers in the order drawLayerTree draws them (z aside), with the
// matrices their bodies draw under: updates the looks kept from the draw
// before and finds the hosting views, and where the first of them splits
// the content (ContentPart).
class LayerCollector {
 public:
  LayerCollector(std::vector<BackingStore::LayerLook>& looks,
                 std::vector<BackingStore::Host>& hosts, double now)
      : looks_(looks), hosts_(hosts), now_(now) {}

  bool changed = false;
  std::uint64_t all = LookHash().value();  // every layer's look
  // The first hosting view's layer, whether its ancestors composite plainly,
  // and whether a layer that is not one of them draws before it.
  const Layer* at = nullptr;
  bool atPlain = false, drawnBefore = false;

  void collect(const Layer& layer, cairo_matrix_t m) { visit(layer, m, 0, true); }
  void finish() {
    if (next_ != looks_.size()) changed = true;
    looks_.resize(next_);
  }

 private:
  void visit(const Layer& layer, cairo_matrix_t m, std::size_t depth, bool plain) {
    const std::size_t index = next_++;
    if (index == looks_.size()) looks_.emplace_back();
    BackingStore::LayerLook& look = looks_[index];
    const LayerDelegate* delegate = layer.delegate();
    if (look.layer != &layer || look.delegate != delegate || look.alive.expired()) {
      look.layer = &layer;
      look.alive = layer.weak_from_this();
      look.delegate = delegate;
      look.ownLook = ownLookOf(delegate);
      look.hosting = dynamic_cast<const HostingView*>(delegate);
      look.taken = false;
      changed = true;
    }
    // A view that draws itself may change without its layer.
    if (!look.taken || look.revision != layer.revision() || look.ownLook != kPlain) take(look);
    all = LookHash().add(all).add(look.key).value();
    if (!look.shown) return;
    const auto& subs = layer.sublayers();
    if (!look.hosting && subs.empty()) return;
    cairo_matrix_translate(&m, look.position.x, look.position.y);
    const Transform& t = look.transform;
    cairo_matrix_translate(&m, t.translateX, t.translateY);
    cairo_matrix_rotate(&m, t.rotation);
    cairo_matrix_scale(&m, t.scaleX == 0 ? 1e-9 : t.scaleX, t.scaleY == 0 ? 1e-9 : t.scaleY);
    const base::Rect b = look.bounds;
    cairo_matrix_translate(&m, -(b.minX() + look.anchorPoint.x * b.width()),
                           -(b.minY() + look.anchorPoint.y * b.height()));
    if (look.flipped) {
      cairo_matrix_translate(&m, 0, 2 * b.minY() + b.height());
      cairo_matrix_scale(&m, 1, -1);
    }
    if (look.hosting) {
      hosts_.push_back({look.hosting, m});
      if (!at) {
        at = &layer;
        atPlain = plain;
        drawnBefore = index > depth;
      }
    }
    plain = plain && look.plain;
    for (const auto& sub : subs) visit(*sub, m, depth + 1, plain);
  }

  // Takes the layer's look at its presentation values.
  void take(BackingStore::LayerLook& look) {
    const Layer& layer = *look.layer;
    std::optional<LayerState> animated;
    if (layer.hasAnimations()) animated = layer.presentation(now_);
    const LayerState& s = animated ? *animated : layer.model();
    LookHash h;
    h.add(s);
    h.add(layer.isGeometryFlipped()).add(static_cast<const void*>(look.delegate));
    h.add(static_cast<std::uint64_t>(layer.sublayers().size()));
    addOwnLook(h, look.delegate, look.ownLook);
    if (look.key != h.value()) changed = true;
    look.key = h.value();
    look.taken = !animated;
    look.revision = layer.revision();
    look.shown = !s.hidden && s.opacity > 0;
    // As drawLayerTree composites a layer: plainly, or as a group.
    look.plain = s.opacity >= 1 && s.shadow.opacity <= 0 &&
                 std::none_of(s.filters.begin(), s.filters.end(), [](const Filter& f) {
                   return f.type == "gaussianBlur" && f.inputRadius > 0;
                 });
    look.position = s.position;
    look.anchorPoint = s.anchorPoint;
    look.bounds = s.bounds;
    look.transform = s.transform;
    look.flipped = layer.isGeometryFlipped();
  }

  std::vector<BackingStore::LayerLook>& looks_;
  std::vector<BackingStore::Host>& hosts_;
  double now_;
  std::size_t next_ = 0;
};

// A moving picture's cover is known in this many bands of its rows.
constexpr int kInkBands = 8;

// The columns [first, last) a picture's ink reaches in each band of its rows,
// a band and its mirror image taken together (a picture may be drawn upside
// down); first >= last where a band is clear.
std::vector<std::pair<int, int>> inkBands(const Bitmap& picture) {
  const int w = picture.pixelWidth(), h = picture.pixelHeight();
  std::vector<std::pair<int, int>> bands(kInkBands, {w, 0});
  cairo_surface_t* surface = picture.surface();
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int r = 0; r < h; ++r) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{r} * stride);
    int first = 0, last = w;
    while (first < w && !row[first]) ++first;
    if (first == w) continue;
    while (!row[last - 1]) --last;
    const int band = static_cast<int>(std::int64_t{r} * kInkBands / h);
    for (const int b : {band, kInkBands - 1 - band}) {
      bands[b].first = std::min(bands[b].first, first);
      bands[b].second = std::max(bands[b].second, last);
    }
  }
  return bands;
}

// Where a layer that shows nothing but a picture draws, as bands of its
// presented area each as wide as the picture's ink there (in its
// superlayer's space, a point of room around each); false for a layer drawn
// otherwise. The ink is measured once for each picture the layer shows.
bool coverOf(const Layer& layer, double now, WalkScratch& m, std::vector<base::Rect>& out) {
  if (layer.delegate() || !layer.sublayers().empty()) return false;
  const LayerState s = layer.presentation(now);
  if (s.hidden || s.opacity <= 0) return true;
  const std::optional<base::Rect> frame = s.pictureFrame();
  if (!frame) return false;
  if (!(m.inkOf == s.contents)) {
    m.ink = inkBands(s.contents);
    m.inkOf = s.contents;
  }
  const auto [x, y] = frame->origin;
  const auto [w, h] = frame->size;
  // A pixel's width and height in the superlayer's space: a band reaches a
  // row further each way (its rows' edges need not meet a band's).
  const double across = w / s.contents.pixelWidth(), down = h / s.contents.pixelHeight();
  for (int i = 0; i < kInkBands; ++i) {
    const auto [first, last] = m.ink[static_cast<std::size_t>(i)];
    if (first >= last) continue;
    out.push_back(base::Rect{x + first * across, y + h * i / kInkBands - down,
                             (last - first) * across, h / kInkBands + 2 * down}
                      .insetBy(-1, -1));
  }
  return true;
}

// The top and bottom edges of `rects`, sorted, each once: the bands the
// rectangles are cut into.
void bandEdges(const std::vector<base::Rect>& rects, std::vector<double>& edges) {
  edges.clear();
  for (const base::Rect& r : rects) {
    edges.push_back(r.minY());
    edges.push_back(r.maxY());
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

// Adds `row` (a band's) to the rows of `out` from `first` on: a row as wide
// as one of the band above it joins that one (only a row of the band above
// ends where this band starts).
void addBandRow(std::vector<base::Rect>& out, std::size_t first, const base::Rect& row) {
  const auto joins = std::find_if(
      out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [&](const base::Rect& r) {
        return r.minX() == row.minX() && r.maxX() == row.maxX() && r.maxY() == row.minY();
      });
  if (joins != out.end())
    *joins = joins->unionWith(row);
  else
    out.push_back(row);
}

// Rows of whole device pixels covering `rects` (device space, made whole
// here), none overlapping another: each as wide as the rectangles that reach
// into it.
void appendRows(std::vector<base::Rect>& rects, std::vector<double>& edges,
                std::vector<base::Rect>& out) {
  std::erase_if(rects, [](const base::Rect& r) { return r.isEmpty(); });
  for (base::Rect& r : rects) r = r.integral();
  bandEdges(rects, edges);
  const std::size_t first = out.size();
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    double x0 = INFINITY, x1 = -INFINITY;
    for (const base::Rect& r : rects)
      if (r.minY() < edges[i + 1] && r.maxY() > edges[i]) {
        x0 = std::min(x0, r.minX());
        x1 = std::max(x1, r.maxX());
      }
    if (x0 >= x1) continue;
    addBandRow(out, first, {x0, edges[i], x1 - x0, edges[i + 1] - edges[i]});
  }
}

// The pixels of `rects` (whole device pixels) as rectangles none of which
// overlaps another, so no pixel is drawn twice and none is drawn that no
// rectangle holds (a box's blur redrawn around a change beside a taller
// one adds no corners): in bands between the rectangles' edges, each
// band's runs across.
void merge(std::vector<base::Rect>& rects, WalkScratch& s) {
  if (rects.size() < 2) return;
  std::vector<double>& edges = s.edges;
  bandEdges(rects, edges);
  std::vector<base::Rect>& out = s.rows;
  out.clear();
  std::vector<std::pair<double, double>>& runs = s.runs;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const double y0 = edges[i], y1 = edges[i + 1];
    runs.clear();
    for (const base::Rect& r : rects)
      if (r.minY() < y1 && r.maxY() > y0) runs.emplace_back(r.minX(), r.maxX());
    std::sort(runs.begin(), runs.end());
    for (std::size_t k = 0; k < runs.size();) {
      auto [x0, x1] = runs[k];
      for (++k; k < runs.size() && runs[k].first <= x1; ++k) x1 = std::max(x1, runs[k].second);
      addBandRow(out, 0, {x0, y0, x1 - x0, y1 - y0});
    }
  }
  rects.assign(out.begin(), out.end());
}

}  // namespace

BackingStore::BackingStore() : walkScratch_(std::make_unique<WalkScratch>()) {}
BackingStore::~BackingStore() = default;

void BackingStore::forget() {
  picture_ = {};
  under_ = {};
  layers_.clear();
  trees_.clear();
}

double BackingStore::lastDamagedPixels() const {
  double n = 0;
  for (const auto& r : damage_) n += r.width() * r.height();
  return n;
}

std::uint64_t BackingStore::movingLook(double now, bool& animating) const {
  LookHash h;
  for (const Tree& t : trees_) {
    // After a pass the nodes are gone (and the pass tells anyway).
    if (t.alive.expired() || t.updates != t.view->updateCount()) continue;
    for (const Tree::Moving& m : t.moving) {
      const Layer* layer = m.path.back()->element->movingLayer();
      h.add(layerKey(*layer, now));
      for (const auto& key : layer->animationKeys())
        if (const auto* a = layer->animation(key); a && now < a->endTime()) animating = true;
    }
  }
  return h.value();
}

Bitmap BackingStore::draw(const Window& window, double scale) {
  const double now = currentMediaTime();
  const base::Size size = window.frame().size;
  const int w = static_cast<int>(std::ceil(size.width * scale));
  const int h = static_cast<int>(std::ceil(size.height * scale));
  const auto& content = window.contentView();
  if (content) content->layoutSubtreeIfNeeded();

  const std::uint64_t windowKey =
      LookHash()
          .add(static_cast<std::uint64_t>(w))
          .add(static_cast<std::uint64_t>(h))
          .add(scale)
          .add(window.isOpaque())
          .add(window.backgroundColor())
          .add(static_cast<const void*>(content.get()))
          .add(static_cast<std::uint64_t>(window.styleMask()))
          .add(std::string_view(window.title()))
          // The title bar's colours
          .add(static_cast<std::uint64_t>(window.isTitled() ? window.effectiveColorScheme()
                                                            : ColorScheme::light))
          .value();
  bool whole = !picture_ || windowKey != windowKey_ || scale != scale_;

  // The layers, as drawWindowContent places the content: y up, in points.
  hosts_.clear();
  LayerCollector layers(layers_, hosts_, now);
  if (content) {
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, scale, scale);
    cairo_matrix_translate(&m, 0, size.height);
    cairo_matrix_scale(&m, 1, -1);
    layers.collect(*content->layer(), m);
  }
  layers.finish();
  whole = whole || layers.changed;

  // The trees: walked again after a pass or while they animate; else only
  // their moving layers are looked at.
  damage_.clear();
  nextTrees_.clear();
  walked_ = kept_ = 0;
  for (std::size_t i = 0; i < hosts_.size(); ++i) {
    const HostingView* view = hosts_[i].view;
    Tree* before =
        !whole && i < trees_.size() && trees_[i].view == view && !trees_[i].alive.expired()
            ? &trees_[i]
            : nullptr;
    const bool animating = view->isAnimating(now);
    local_.clear();
    if (before && before->updates == view->updateCount() && !before->animating && !animating) {
      Tree& kept = nextTrees_.emplace_back(std::move(*before));
      kept.toDevice = hosts_[i].toDevice;
      for (Tree::Moving& m : kept.moving) {
        const Layer* layer = m.path.back()->element->movingLayer();
        const std::uint64_t key = layerKey(*layer, now);
        if (key == m.key) continue;
        const base::Rect area = presentedArea(*layer, now);
        const Graph& graph = view->graph();
        const RenderContext rc{nullptr, graph, now};
        // The area it left and the area it came to, through its ancestors;
        // their drawn areas take the new place in (for skipping by).
        base::Rect r = m.area.unionWith(area);
        // Where it showed a picture, only the rows of its ink there and here
        // are drawn again; else one rectangle, even when the two lie apart.
        // Either way with no gaps where an ancestor spreads what it draws:
        // effects that blur what they group (drawComposited) read their
        // neighbourhood within the clip's extents, and a gap would be read as
        // clear.
        std::vector<base::Rect>& cover = walkScratch_->cover;
        cover.clear();
        const bool known = coverOf(*layer, now, *walkScratch_, cover);
        bool spreads = false;
        for (std::size_t k = m.path.size(); k-- > 0;) {
          const Node& n = *m.path[k];
          if (k + 1 < m.path.size()) {
            const base::Rect inner = r;
            r = n.element->mapDrawnArea(n, rc, r);
            spreads = spreads || r.width() > inner.width() || r.height() > inner.height();
            for (base::Rect& c : cover) c = n.element->mapDrawnArea(n, rc, c);
          }
          n.drawnArea = n.drawnArea.unionWith(r);
        }
        if (known && m.covered && !spreads) {
          std::vector<base::Rect>& rows = walkScratch_->rows;
          rows.clear();
          for (const base::Rect& c : m.cover) rows.push_back(boxUnder(hosts_[i].toDevice, c));
          for (const base::Rect& c : cover) rows.push_back(boxUnder(hosts_[i].toDevice, c));
          appendRows(rows, walkScratch_->edges, damage_);
        } else {
          local_.push_back(r);
        }
        // A blur drawn after it that reads where it moved is made again
        // there, and so is one drawn after that blur that reads where it
        // was made again (in drawing order): what lies beneath them changed,
        // they did not.
        std::vector<base::Rect>& changes = walkScratch_->changes;
        changes.assign(1, r);
        for (const Tree::Beneath& b : kept.beneath) {
          if (b.at <= m.at) continue;
          const std::size_t count = changes.size();
          for (std::size_t k = 0; k < count; ++k)
            if (b.read.intersects(changes[k])) {
              const base::Rect redrawn = b.redrawnBeneath(changes[k]);
              if (redrawn.isEmpty()) continue;
              changes.push_back(redrawn);
              local_.push_back(redrawn);
            }
        }
        m.cover.assign(cover.begin(), cover.end());
        m.covered = known;
        m.key = key;
        m.area = area;
      }
    } else {
      Tree& after = nextTrees_.emplace_back();
      after.view = view;
      after.alive = view->weak_from_this();
      after.toDevice = hosts_[i].toDevice;
      after.updates = view->updateCount();
      after.pass = view->graph().pass;
      after.animating = animating;
      after.stamp = before ? before->stamp : ++stamps_;
      if (!before) whole = true;
      withTrees(*view, now, [&](const RenderContext& rc, const std::vector<const Node*>& roots) {
        Walker walker(rc, before, after, local_, *walkScratch_);
        walker.walkRoots(roots);
        walked_ += walker.walked;
        kept_ += walker.kept;
      });
    }
    for (const base::Rect& r : local_)
      if (!r.isNull() && !r.isEmpty()) damage_.push_back(boxUnder(hosts_[i].toDevice, r));
  }
  std::swap(trees_, nextTrees_);
  nextTrees_.clear();

  const base::Rect all{0, 0, static_cast<double>(w), static_cast<double>(h)};
  if (!whole) {
    for (base::Rect& r : damage_) r = r.integral().intersection(all);
    std::erase_if(damage_, [](const base::Rect& r) { return r.isNull() || r.isEmpty(); });
    merge(damage_, *walkScratch_);
    double area = 0;
    for (const auto& r : damage_) area += r.width() * r.height();
    // Most of it changed: one clip the size of the picture is cheaper.
    whole = area > 0.6 * all.width() * all.height();
  }

  cairo_surface_t* target = whole || !picture_ ? nullptr : picture_.surfaceToChange();
  if (!whole && !damage_.empty() && !target) {
    // A holder keeps the picture as it was: carry on in a copy.
    Bitmap copy = Bitmap::create(w, h, scale);
    cairo_t* c = cairo_create(copy.surface());
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(c, picture_.surface(), 0, 0);
    cairo_paint(c);
    cairo_destroy(c);
    picture_ = std::move(copy);
    target = picture_.surfaceToChange();
  }
  if (whole) {
    damage_.assign(1, all);
    if (!picture_ || picture_.pixelWidth() != w || picture_.pixelHeight() != h ||
        !(target = picture_.surfaceToChange())) {
      picture_ = Bitmap::create(w, h, scale);
      target = picture_.surfaceToChange();
    }
  }
  windowKey_ = windowKey;
  scale_ = scale;
  if (damage_.empty() || !target) return picture_;

  // What paints under the first hosting view comes from its own picture,
  // drawn once for the look of the window and its layers: a redrawn
  // rectangle starts from it, not from clear.
  const std::uint64_t underKey =
      LookHash().add(windowKey).add(layers.all).add(static_cast<const void*>(layers.at)).value();
  const bool split = layers.at && layers.atPlain && (layers.drawnBefore || window.isOpaque()) &&
                     (!whole || (under_ && underKey_ == underKey));
  if (split && (!under_ || underKey_ != underKey)) {
    under_ = Bitmap::create(w, h, scale);
    cairo_t* u = cairo_create(under_.surface());
    cairo_scale(u, scale, scale);
    drawWindowContent(u, window, {ContentPart::Kind::before, layers.at});
    cairo_destroy(u);
    cairo_surface_flush(under_.surface());
    underKey_ = underKey;
  }
  if (!split && whole) under_ = {};

  cairo_t* cr = cairo_create(target);
  for (const auto& r : damage_) cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
  cairo_clip(cr);
  if (split) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, under_.surface(), 0, 0);
  } else {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  }
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_scale(cr, scale, scale);
  // Views skip what lies outside the clip by the areas walked for it.
  for (const Tree& t : trees_) t.view->cullStamp = whole ? 0 : t.stamp;
  drawWindowContent(cr, window,
                    split ? ContentPart{ContentPart::Kind::from, layers.at} : ContentPart{});
  for (const Tree& t : trees_) t.view->cullStamp = 0;
  cairo_destroy(cr);
  cairo_surface_flush(target);
  return picture_;
}

bool RenderContext::isVisible(const Node& n) const {
  if (n.drawnStamp != cullStamp) return true;
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  return n.drawnArea.intersects({x0, y0, x1 - x0, y1 - y0});
}

}  // namespace ui
