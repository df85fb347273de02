// Outlines reaching far past the picture (a slider's fill to a value stored
// far past its range, an island many screens tall or as round as a circle
// many screens across) are drawn as the window clips them: their part in the
// picture is the same as that of a small one, and what lies wholly outside
// draws nothing. Glass of no size draws nothing.

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>

#include "ui/bitmap.h"
#include "ui/effect_views.h"
#include "ui/shape.h"

namespace ui {
namespace {

// A 100 × 20 point picture at 2 pixels a point, with `draw` filled in red.
Bitmap filled(const std::function<void(cairo_t*)>& draw) {
  Bitmap picture = Bitmap::create(200, 40, 2);
  cairo_t* cr = cairo_create(picture.surface());
  cairo_scale(cr, 2, 2);
  draw(cr);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(picture.surface());
  return picture;
}

// A 100 × 20 point picture at 2 pixels a point with a glass of `frame`
// (its user space's origin at the picture's) drawn on it.
Bitmap glassDrawn(const base::Rect& frame, double corner = 0) {
  GlassEffectView glass(frame);
  glass.cornerRadius = corner;
  Bitmap picture = Bitmap::create(200, 40, 2);
  cairo_t* cr = cairo_create(picture.surface());
  cairo_scale(cr, 2, 2);
  cairo_translate(cr, frame.minX(), frame.minY());
  glass.draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(picture.surface());
  return picture;
}

// The pixels of the picture's rows from `y0` to `y1` covered.
int covered(const Bitmap& picture, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < picture.pixelWidth(); ++x) n += picture.pixel(x, y).a > 0;
  return n;
}

TEST(FarShapesTest, AnOutlineFarPastThePictureCoversWhatANearOneDoes) {
  const struct {
    const char* name;
    Shape shape;
    base::Rect far, near;  // the same within the picture
  } cases[] = {
      // A slider's fill to a value stored far past its range.
      {"Capsule", Shape::capsule(), {2, 8, 4e17, 4}, {2, 8, 400, 4}},
      {"CapsuleBeforeThePicture",
       Shape::capsule(),
       {-0x1p58, 8, 0x1p58 + 64, 4},
       {-400, 8, 464, 4}},
      // An island of 2^54 points high: half circles of its width, its
      // straight sides across the picture.
      {"TallIsland",
       Shape::roundedRectangle(6e15),
       {10, -0x1p53, 80, 0x1p54},
       {10, -1000, 80, 2000}},
      {"WideRectangle", Shape::rectangle(), {-1e16, 5, 2e16, 10}, {-500, 5, 1000, 10}},
  };
  for (const auto& c : cases) {
    const Bitmap far = filled([&](cairo_t* cr) { c.shape.addPath(cr, c.far); });
    const Bitmap near = filled([&](cairo_t* cr) { c.shape.addPath(cr, c.near); });
    EXPECT_GT(covered(near, 0, 40), 0) << c.name;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x)
        ASSERT_EQ(far.rawPixel(x, y), near.rawPixel(x, y)) << c.name << " at " << x << ", " << y;
  }
}

// Round outlines reaching the picture from far past what Cairo's
// coordinates hold (an island of 2^64 points as round as a circle, a circle
// of 10^7 points): their part in the picture is what a near outline with the
// same edges there draws (a rectangle), to a step of coverage (the far ones'
// edges bow by less than a thousandth of a pixel across it).
TEST(FarShapesTest, RoundOutlinesReachingThePictureFromFarDrawTheirPartInIt) {
  const struct {
    const char* name;
    Shape shape;
    base::Rect far, near;
  } cases[] = {
      {"IslandAroundThePicture",
       Shape::roundedRectangle(0x1p63),
       {-0x1p63, -0x1p63, 0x1p64, 0x1p64},
       {-10, -10, 120, 40}},
      {"CapsuleAroundThePicture",
       Shape::capsule(),
       {-1e300, -1e300, 2e300, 4e300},
       {-10, -10, 120, 40}},
      {"CircleAroundThePicture", Shape::circle(), {-1e19, -1e19, 2e19, 2e19}, {-10, -10, 120, 40}},
      // Their tops run flat across the picture's middle.
      {"CircleTop", Shape::circle(), {50 - 1e7, 10, 2e7, 2e7}, {-10, 10, 120, 30}},
      {"EllipseTop", Shape::ellipse(), {50 - 1e9, 10, 2e9, 2e7}, {-10, 10, 120, 30}},
      {"CornersTop", Shape::roundedRectangle(1e7), {50 - 1e7, 10, 2e7, 2e7}, {-10, 10, 120, 30}},
      {"CircularCornersTop",
       Shape::roundedRectangle(1e7, CornerCurve::circular),
       {50 - 1e7, 10, 2e7, 2e7},
       {-10, 10, 120, 30}},
  };
  for (const auto& c : cases) {
    const Bitmap far = filled([&](cairo_t* cr) { c.shape.addPath(cr, c.far); });
    const Bitmap near = filled([&](cairo_t* cr) { Shape::rectangle().addPath(cr, c.near); });
    EXPECT_GT(covered(near, 0, 40), 0) << c.name;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x)
        ASSERT_NEAR(far.pixel(x, y).a, near.pixel(x, y).a, 1.5 / 255)
            << c.name << " at " << x << ", " << y;
  }
}

// Glass far larger than the picture (the island of a stored padding and
// inset near 2^63 with the roundness of a circle) is its fill all over the
// picture, its rim far outside.
TEST(FarShapesTest, GlassFarLargerThanThePictureIsItsFillAllOverIt) {
  const Bitmap near = glassDrawn({-10, -10, 120, 40});
  for (const double side : {0x1p64, 2e300}) {
    const Bitmap far = glassDrawn({-side / 2, -side / 2, side, side}, side / 2);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x)
        ASSERT_EQ(far.rawPixel(x, y), near.rawPixel(x, y)) << side << " at " << x << ", " << y;
  }
}

TEST(FarShapesTest, AnOutlineWhollyFarOutsideDrawsNothing) {
  for (const Shape shape : {Shape::circle(), Shape::ellipse(), Shape::capsule()}) {
    const Bitmap far = filled([&](cairo_t* cr) { shape.addPath(cr, {4e17, 2, 18, 18}); });
    EXPECT_EQ(covered(far, 0, 40), 0) << shape.name();
  }
}

TEST(FarShapesTest, GlassOfNoWidthOrHeightDrawsNothing) {
  for (const base::Rect frame : {base::Rect{50, 0, 0, 20}, base::Rect{0, 10, 100, 0}}) {
    const Bitmap picture = glassDrawn(frame);
    EXPECT_EQ(covered(picture, 0, 40), 0) << frame.width() << " × " << frame.height();
  }
}

}  // namespace
}  // namespace ui
