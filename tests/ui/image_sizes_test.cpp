// An image given in several sizes (an icon's representations) is drawn from
// the smallest that has the pixels its drawn size needs: a large mark stays
// sharp, a small one is not squeezed out of a huge picture.

#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "ui/renderer.h"
#include "ui/view.h"

namespace ui {
namespace {

// A 64-point picture of one colour, `pixels` on a side.
Bitmap sized(int pixels, Color colour) {
  return Bitmap::solid({64, 64}, colour, pixels / 64.0);
}

TEST(ImageSizesTest, TheDrawnSizePicksTheRepresentation) {
  base::Scheduler scheduler;
  struct Case {
    double points;
    double scale;
    Color expected;
  };
  const std::vector<Bitmap> sizes = {sized(128, Color::green()), sized(16, Color::red()),
                                     sized(256, Color::blue()), sized(1024, Color::white())};
  for (const Case& c :
       {Case{8, 2, Color::red()}, Case{16, 1, Color::red()}, Case{64, 2, Color::green()},
        Case{70, 2, Color::blue()}, Case{128, 2, Color::blue()}, Case{300, 2, Color::white()},
        Case{600, 2, Color::white()}}) {
    SCOPED_TRACE(testing::Message() << c.points << " pt at " << c.scale << "x");
    const Bitmap drawn = renderView(Image(sizes).resizable().frame(c.points, c.points),
                                    {c.points, c.points}, c.scale);
    const Color middle = drawn.pixel(drawn.pixelWidth() / 2, drawn.pixelHeight() / 2);
    EXPECT_NEAR(middle.r, c.expected.r, 0.01);
    EXPECT_NEAR(middle.g, c.expected.g, 0.01);
    EXPECT_NEAR(middle.b, c.expected.b, 0.01);
  }
}

TEST(ImageSizesTest, AnImageOfSeveralSizesLaysOutAtTheFirstOnesSize) {
  base::Scheduler scheduler;
  const View image = Image(std::vector<Bitmap>{Bitmap::solid({32, 20}, Color::red(), 2),
                                               Bitmap::solid({32, 20}, Color::blue(), 8)});
  const Bitmap drawn = renderView(HStack({.spacing = 0}, {image}), {32, 20}, 2);
  EXPECT_NEAR(drawn.pixel(10, 10).r, 1, 0.01);  // 64 pixels wide: the first fits
}

}  // namespace
}  // namespace ui
