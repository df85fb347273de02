// The material view drawn through a stretched mask: at a fractional place the
// mask's slices meet inside device pixels and must not leave a seam.

#include <cairo.h>
#include <gtest/gtest.h>

#include "ui/bitmap.h"
#include "ui/effect_views.h"

namespace ui {
namespace {

TEST(EffectViewsTest, AStretchedMaskLeavesNoSeamBetweenItsSlices) {
  VisualEffectView view({0, 0, 100, 40});
  view.material = VisualEffectView::Material::popover;
  view.setMaskImage(Bitmap::solid({21, 21}, Color::white()), CapInsets::all(10));

  Bitmap canvas = Bitmap::create(120, 60);
  cairo_t* cr = cairo_create(canvas.surface());
  cairo_translate(cr, 3.5, 4.3);  // the slices' edges fall inside pixels
  view.draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(canvas.surface());

  // Down the middle and across it, every covered pixel is as opaque as the
  // middle of the view.
  const double full = canvas.pixel(53, 24).a;
  ASSERT_GT(full, 0);
  for (int y = 6; y <= 42; ++y) EXPECT_NEAR(canvas.pixel(53, y).a, full, 0.01) << "row " << y;
  for (int x = 5; x <= 102; ++x) EXPECT_NEAR(canvas.pixel(x, 24).a, full, 0.01) << "column " << x;
}

}  // namespace
}  // namespace ui
