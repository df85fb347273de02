// A layer's drawing asks its delegate to draw only when the delegate says it
// draws: a transparent view (a hover tracker over every tile) costs no draw,
// and its sublayers still show.

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/bitmap.h"
#include "ui/layer.h"
#include "ui/renderer.h"

namespace ui {
namespace {

// Fills its layer's bounds blue and counts the times it was asked.
class CountingDelegate : public LayerDelegate {
 public:
  explicit CountingDelegate(bool draws) : draws_(draws) {}
  void drawLayer(const Layer& layer, cairo_t* cr) const override {
    ++calls;
    const base::Rect b = layer.bounds();
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
    cairo_fill(cr);
  }
  bool drawsContent() const override { return draws_; }
  mutable int calls = 0;

 private:
  bool draws_;
};

TEST(LayerDrawingTest, ADelegateThatDrawsNothingIsNotAskedToDraw) {
  struct Case {
    std::string name;
    bool draws, withSublayer;
    int calls;
    bool blueShows;
  };
  for (const Case& c :
       {Case{"Draws", true, false, 1, true}, Case{"DrawsNothing", false, false, 0, false},
        Case{"DrawsNothingOverASublayer", false, true, 0, false}}) {
    SCOPED_TRACE(c.name);
    const CountingDelegate delegate(c.draws);
    const auto layer = Layer::make();
    layer->setBounds({0, 0, 20, 10});
    layer->setPosition({10, 5});
    layer->setDelegate(&delegate);
    if (c.withSublayer) {
      const auto sub = Layer::make();
      sub->setBounds({0, 0, 4, 4});
      sub->setPosition({2, 2});
      sub->setBackgroundColor(Color::rgb(1, 0, 0));
      layer->addSublayer(sub);
    }
    Bitmap canvas = Bitmap::create(20, 10);
    cairo_t* cr = cairo_create(canvas.surface());
    drawLayerTree(cr, *layer, 0);
    cairo_destroy(cr);
    cairo_surface_flush(canvas.surface());
    layer->setDelegate(nullptr);

    EXPECT_EQ(delegate.calls, c.calls);
    EXPECT_EQ(canvas.pixel(15, 8).b > 0.9, c.blueShows);
    // The sublayer is drawn whether its superlayer's delegate draws or not.
    if (c.withSublayer) {
      EXPECT_GT(canvas.pixel(2, 2).r, 0.9);
    }
  }
}

}  // namespace
}  // namespace ui
