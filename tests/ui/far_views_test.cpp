// Views and layers placed or sized past what Cairo's matrices and
// coordinates hold (an image stretched over a frame many screens wide, a
// place past the doubles that an overflowing size left) are drawn as far as
// they can show, and what is drawn after them still shows: Cairo stops
// drawing on a context given a matrix it cannot hold.

#include <cairo.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "base/scheduler.h"
#include "ui/bitmap.h"
#include "ui/layer.h"
#include "ui/renderer.h"
#include "ui/view.h"

namespace ui {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Color kRed = Color::rgb(1, 0, 0);
constexpr Color kBlue = Color::rgb(0, 0, 1);

// A picture of `colors.size()` pixels in a row, one colour each.
Bitmap row(const std::vector<Color>& colors) {
  Bitmap picture = Bitmap::create(static_cast<int>(colors.size()), 1);
  cairo_t* cr = cairo_create(picture.surface());
  for (std::size_t i = 0; i < colors.size(); ++i) {
    cairo_set_source_rgba(cr, colors[i].r, colors[i].g, colors[i].b, colors[i].a);
    cairo_rectangle(cr, static_cast<double>(i), 0, 1, 1);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(picture.surface());
  return picture;
}

void expectColor(const Bitmap& picture, int x, int y, Color expected, const std::string& what) {
  const Color c = picture.pixel(x, y);
  EXPECT_NEAR(c.r, expected.r, 0.02) << what << " at " << x << ", " << y;
  EXPECT_NEAR(c.g, expected.g, 0.02) << what << " at " << x << ", " << y;
  EXPECT_NEAR(c.b, expected.b, 0.02) << what << " at " << x << ", " << y;
  EXPECT_NEAR(c.a, expected.a, 0.02) << what << " at " << x << ", " << y;
}

// Two pixels, red and blue, stretched over 2·10^7 points centred on a
// picture 100 points wide: each spans 10^7 points, more than Cairo's filters
// scale by, and their edge falls on the picture's middle. Drawn without
// smoothing, each side shows its pixel; smoothed, the middle mixes them.
TEST(FarViewsTest, AnImageStretchedPastWhatCairoScalesShowsItsPixelsWhereTheyFall) {
  base::Scheduler scheduler;
  const Bitmap pixels = row({kRed, kBlue});
  const Bitmap sharp = renderView(
      Image(pixels).resizable().interpolation(Interpolation::none).frame(2e7, 20), {100, 20}, 2);
  expectColor(sharp, 2, 20, kRed, "sharp");
  expectColor(sharp, 98, 20, kRed, "sharp");
  expectColor(sharp, 101, 20, kBlue, "sharp");
  expectColor(sharp, 197, 20, kBlue, "sharp");
  const Bitmap smooth = renderView(Image(pixels).resizable().frame(2e7, 20), {100, 20}, 2);
  expectColor(smooth, 100, 20, Color::rgb(0.5, 0, 0.5), "smooth");
}

// What comes after something that cannot be placed is drawn: a blue square
// over the top left corner, declared last.
TEST(FarViewsTest, WhatIsDrawnAfterAViewPastTheDoublesStillShows) {
  base::Scheduler scheduler;
  const struct {
    const char* name;
    View far;
    Color middle;  // what shows in the picture's middle
  } cases[] = {
      // A red pixel over 10^300 points: a scale whose square overflows.
      {"ImageOverAFrameOfTenToTheThreeHundred", Image(row({kRed})).resizable().frame(1e300, 1e300),
       kRed},
      {"OffsetToInfinity", ColorView(kRed).offset(kInfinity, 0), Color::clear()},
      {"OffsetToNaN", ColorView(kRed).offset(0, kNaN), Color::clear()},
  };
  for (const auto& c : cases) {
    const Bitmap picture = renderView(
        ZStack(Alignment::topLeading(), {c.far.frame(100, 20), ColorView(kBlue).frame(10, 10)}),
        {100, 20}, 2);
    expectColor(picture, 5, 5, kBlue, c.name);
    expectColor(picture, 100, 20, c.middle, c.name);
  }
}

// A layer at a place no number reaches draws nothing, nor its sublayers;
// the layer after it shows.
TEST(FarViewsTest, ALayerPlacedPastTheDoublesDrawsNothingAndTheNextOneShows) {
  const struct {
    const char* name;
    base::Point position;
    base::Rect bounds;
  } cases[] = {
      {"PositionNaN", {kNaN, 5}, {0, 0, 20, 10}},
      {"PositionInfinite", {5, -kInfinity}, {0, 0, 20, 10}},
      {"BoundsInfinite", {10, 5}, {0, 0, kInfinity, 10}},
  };
  for (const auto& c : cases) {
    const auto root = Layer::make();
    root->setBounds({0, 0, 20, 10});
    root->setPosition({10, 5});
    const auto far = Layer::make();
    far->setBounds(c.bounds);
    far->setPosition(c.position);
    far->setBackgroundColor(kRed);
    const auto inside = Layer::make();
    inside->setBounds({0, 0, 4, 4});
    inside->setPosition({2, 2});
    inside->setBackgroundColor(kRed);
    far->addSublayer(inside);
    const auto next = Layer::make();
    next->setBounds({0, 0, 4, 4});
    next->setPosition({18, 8});
    next->setBackgroundColor(kBlue);
    root->addSublayer(far);
    root->addSublayer(next);
    Bitmap canvas = Bitmap::create(20, 10);
    cairo_t* cr = cairo_create(canvas.surface());
    drawLayerTree(cr, *root, 0);
    cairo_destroy(cr);
    cairo_surface_flush(canvas.surface());
    expectColor(canvas, 18, 8, kBlue, c.name);
    expectColor(canvas, 5, 5, Color::clear(), c.name);
  }
}

}  // namespace
}  // namespace ui
