// The mask modifier: a view drawn only where another view (the mask) is
// opaque, each pixel's coverage taken from the mask's alpha. A gradient
// as the mask fades the content out towards an edge.

#include <cairo.h>

#include "ui/element_support.h"

namespace ui {

namespace {

// children[0] is the content, which sizes the node; children[1] the mask,
// offered the content's size and placed by the alignment.
class MaskElement final : public Element {
 public:
  MaskElement(View content, View mask, Alignment a)
      : content_(std::move(content)), mask_(std::move(mask).allowsHitTesting(false)), a_(a) {}
  std::string kind() const override { return "Mask"; }
  bool appendDrawKey(const Node&, std::string&) const override { return true; }
  bool sizesLike(const Element&) const override { return true; }
  void expand(Node& n, Resolver& r) const override {
    n.children.reserve(2);
    n.children.push_back(r.child(content_, n, "0"));
    n.children.push_back(r.child(mask_, n, "1"));
  }
  base::Size sizeThatFits(Node& n, Proposal p) const override { return measure(n.children[0], p); }
  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    placeChild(n.children[0], r);
    Node& m = n.children[1];
    placeChild(m, aligned(measure(m, {r.width(), r.height()}), r, a_));
  }
  // Nothing shows outside the mask.
  base::Rect mapDrawnArea(const Node& n, const RenderContext& rc,
                          const base::Rect& inner) const override {
    return inner.intersection(rc.frameOf(n.children[1]).insetBy(-1, -1));
  }
  void render(const Node& n, RenderContext& rc) const override {
    cairo_t* cr = rc.cr;
    cairo_push_group(cr);
    renderNode(n.children[0], rc);
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    renderNode(n.children[1], rc);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_save(cr);
    cairo_set_source(cr, content);
    cairo_mask(cr, mask);
    cairo_restore(cr);
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(content);
  }
  bool describe(const Node&, std::string&) const override { return true; }

 private:
  View content_, mask_;
  Alignment a_;
};

}  // namespace

View View::mask(View mask, Alignment alignment) const {
  return make<MaskElement>(*this, std::move(mask), alignment);
}

}  // namespace ui
