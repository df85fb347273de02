// Masks: a view drawn by the alpha of another, as a scroll view's edges fade
// out under a gradient.

#include <cairo.h>
#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "ui/hosting_view.h"
#include "ui/view.h"
#include "ui/window.h"

namespace ui {
namespace {

// Lays the view out at a fixed size with no window: the frame is set before update(), so the pass
// that the dump and the drawing rely on already has its bounds.
std::shared_ptr<HostingView> host(View view, base::Size size) {
  auto h = std::make_shared<HostingView>(std::move(view));
  h->setFrame({0, 0, size.width, size.height});
  h->update();
  return h;
}

// Draws at one pixel to the point, so pixel row y lies y points below the top edge; the flush
// finishes cairo's drawing before pixels are read directly.
Bitmap picture(HostingView& h, int width, int height) {
  auto b = Bitmap::create(width, height);
  cairo_t* cr = cairo_create(b.surface());
  h.draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

// The fade of an edge: opaque in the middle, clear at both ends.
View fadingEdges(double top, double bottom) {
  const Color opaque = Color::black();
  const Color clear = Color::black().withAlpha(0);
  // Only the two ends have a height; the middle takes what is left, which at 100 points with ends
  // of 6 and 24 is 70.
  return VStack(
      {.spacing = 0},
      {Fill(LinearGradient{{{clear, 0}, {opaque, 1}}}).frame(std::nullopt, top), ColorView(opaque),
       Fill(LinearGradient{{{opaque, 0}, {clear, 1}}}).frame(std::nullopt, bottom)});
}

TEST(MaskTest, TheMaskIsLaidOutOverTheContentAtItsSize) {
  auto h = host(ColorView(Color::red()).frame(40, 100).mask(fadingEdges(6, 24)), {40, 100});
  EXPECT_EQ(h->layoutDump(),
            "Mask [0, 0, 40, 100]\n"
            "  Frame [0, 0, 40, 100] width=40 height=100\n"
            "    Color [0, 0, 40, 100] fill=#FF3B30\n"
            "  VStack [0, 0, 40, 100] spacing=0\n"
            "    Frame [0, 0, 40, 6] height=6\n"
            "      Color [0, 0, 40, 6] fill=linear(#00000000,#000000)\n"
            "    Color [0, 6, 40, 70] fill=#000000\n"
            "    Frame [0, 76, 40, 24] height=24\n"
            "      Color [0, 76, 40, 24] fill=linear(#000000,#00000000)\n");
}

TEST(MaskTest, ContentFadesOutWhereTheGradientTurnsClear) {
  // The bottom fade starts at row 76, so row 88 is sampled 12.5 points into its 24, leaving an
  // alpha of 11.5 / 24.
  auto h = host(ColorView(Color::red()).frame(40, 100).mask(fadingEdges(6, 24)), {40, 100});
  const Bitmap b = picture(*h, 40, 100);
  struct Row {
    int y;
    double alpha;
  };
  // Pixel rows are sampled at their centres: y + 0.5 through the gradients.
  for (const Row& row : {Row{0, 0.5 / 6}, Row{3, 3.5 / 6}, Row{50, 1}, Row{76, 23.5 / 24},
                         Row{88, 11.5 / 24}, Row{99, 0.5 / 24}}) {
    SCOPED_TRACE(row.y);
    const Color c = b.pixel(20, row.y);
    EXPECT_NEAR(c.a, row.alpha, 0.02);
    // Rows 0 and 99 are too faint to check for colour: at an alpha of 0.08 a premultiplied channel
    // has only about 21 steps, coarser than the tolerance.
    if (c.a > 0.1) {
      EXPECT_NEAR(c.r, 1, 0.02);  // the content's colour, only fainter
    }
  }
}

TEST(MaskTest, TheMaskTakesNoClicks) {
  base::Scheduler scheduler;
  Window window("mask");
  int taps = 0, maskTaps = 0;
  // The mask covers the same 40 by 40 points as the content, so the click at the centre lies over
  // both tap gestures and the counters tell which one took it.
  auto h = std::make_shared<HostingView>(
      ColorView(Color::red())
          .frame(40, 40)
          .onTapGesture([&] { ++taps; })
          .mask(ColorView(Color::black()).onTapGesture([&] { ++maskTaps; })));
  window.setFrame({0, 0, 40, 40});
  window.setContentView(h);
  window.orderFrontRegardless();
  h->update();
  EXPECT_TRUE(window.click({20, 20}, true));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(maskTaps, 0);
}

}  // namespace
}  // namespace ui
