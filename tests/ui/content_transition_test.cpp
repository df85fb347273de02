// Changes drawn over time where a view stands: a trimmed outline whose end
// animates, numbers whose changed digits roll, and symbols that replace one
// another, all on the virtual clock.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "base/scheduler.h"
#include "ui/hosting_view.h"
#include "ui/kit_internal.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// Checks hosted views in two ways, without a window: through the layout dump, as text, and through
// a bitmap the host is drawn into. A body that is to change captures a local of its test by
// reference, so a change takes three steps in order: assign the local, invalidate the host, then
// advance the scheduler, which runs the pass and moves time on. The scheduler belongs to the
// fixture, so it exists before a test makes its host and outlasts it.
class ContentTransitionTest : public testing::Test {
 protected:
  // Updates at once, so that a test can read the dump or draw before the clock has moved. Smaller
  // content is centred in the frame, and expected positions rest on that: a 20-point circle in the
  // default 100 × 30 lies at ((100 − 20) / 2, (30 − 20) / 2) = (40, 5).
  std::shared_ptr<HostingView> host(std::function<View()> body, base::Size size = {100, 30}) {
    auto h = std::make_shared<HostingView>(std::move(body));
    h->setFrame({0, 0, size.width, size.height});
    h->update();
    return h;
  }
  static Bitmap picture(HostingView& h) {
    const base::Rect b = h.bounds();
    // One pixel to the point, so view coordinates serve as pixel indices; a fractional size is cut
    // down to whole pixels.
    auto bitmap = Bitmap::create(static_cast<int>(b.width()), static_cast<int>(b.height()));
    cairo_t* cr = cairo_create(bitmap.surface());
    h.draw(cr);
    cairo_destroy(cr);
    // Cairo may hold drawing back until a flush, and the pixels are read directly afterwards.
    cairo_surface_flush(bitmap.surface());
    return bitmap;
  }
  // Whether two pictures are alike in the columns [from, to).
  static bool sameColumns(const Bitmap& a, const Bitmap& b, int from, int to) {
    // The range is clipped to the size of a alone, so b must be at least as large. Only alpha is
    // compared: a change of colour alone goes unseen. An empty range counts as alike.
    for (int x = std::max(0, from); x < to && x < a.pixelWidth(); ++x)
      for (int y = 0; y < a.pixelHeight(); ++y)
        if (std::abs(a.pixel(x, y).a - b.pixel(x, y).a) > 0.02) return false;
    return true;
  }
  base::Scheduler scheduler_;
};

TEST_F(ContentTransitionTest, ATrimmedOutlineAnimatesItsEndAlongTheCurve) {
  double fraction = 0.2;
  auto h = host([&] {
    return Circle()
        .trim(0, fraction)
        .stroke(Color::blue(), StrokeStyle{.lineWidth = 3, .lineCap = LineCap::round})
        .frame(20, 20)
        .animation(Animation::linear(0.2), fraction);
  });
  EXPECT_NE(h->layoutDump().find("Circle [40, 5, 20, 20] trim=0..0.2 stroke=#007AFF width=3 "
                                 "cap=round"),
            std::string::npos)
      << h->layoutDump();
  fraction = 0.6;
  h->invalidate();
  scheduler_.advanceBy(0.1s);
  // Half of the linear 0.2 s has gone, so the end stands at 0.2 + (0.6 − 0.2) / 2 = 0.4, the last
  // number. The first four are the stroke's #007AFF as fractions: 0x7A / 255 is 0.48.
  EXPECT_NE(h->layoutDump(true).find("presented=(0, 0.48, 1, 1, 0, 0.4)"), std::string::npos)
      << h->layoutDump(true);
  scheduler_.advanceBy(0.11s);
  // At 0.21 s the curve is over, and the dump with presented values adds nothing to the plain one.
  EXPECT_EQ(h->layoutDump(true), h->layoutDump());
}

TEST_F(ContentTransitionTest, ATrimmedCircleDrawsOnlyItsPartFromTheRight) {
  auto h = host([] { return Circle().trim(0, 0.25).stroke(Color::black(), 4).frame(20, 20); });
  const Bitmap p = picture(*h);
  // The quarter from the rightmost point clockwise: the right and the bottom
  // of the ring, not its left or top.
  EXPECT_GT(p.pixel(58, 15).a, 0.5);
  EXPECT_GT(p.pixel(50, 23).a, 0.5);
  EXPECT_EQ(p.pixel(42, 15).a, 0);
  EXPECT_EQ(p.pixel(50, 7).a, 0);
}

TEST_F(ContentTransitionTest, ChangedDigitsRollWhileTheOthersStayInPlace) {
  std::string value = "128";
  auto h = host([&] {
    return Text(value)
        .font(Font::system(20).monospacedDigit())
        .contentTransition(ContentTransition::numericText());
  });
  // The roll takes its timing from the animation around the change: 0.2 s of a linear 0.4 s is
  // progress 0.5.
  withAnimation(Animation::linear(0.4), [&] {
    value = "138";
    h->invalidate();
  });
  scheduler_.advanceBy(0.2s);
  EXPECT_NE(h->layoutDump(true).find("\"138\" font=20 monospacedDigits color=#000000D9 "
                                     "rolling=\"128\" progress=0.5"),
            std::string::npos)
      << h->layoutDump(true);
  const Bitmap rolling = picture(*h);
  scheduler_.advanceBy(0.21s);
  EXPECT_EQ(h->layoutDump(true).find("rolling="), std::string::npos);
  const Bitmap done = picture(*h);

  TextStyle style;
  style.font = Font::system(20).monospacedDigit();
  const double x = h->rootNode()->frame.minX();
  // Digits of equal width keep the centred text in place when 2 becomes 3, so the frame read after
  // the roll fits both pictures. Rounding up after the 1 and down after the 3 keeps the middle
  // range inside the changed digit; the outer ranges leave one more column free for soft edges.
  const int one = static_cast<int>(std::ceil(x + measureText("1", style).width));
  const int three = static_cast<int>(std::floor(x + measureText("13", style).width));
  EXPECT_TRUE(sameColumns(rolling, done, 0, one - 1)) << "the 1 moved";
  EXPECT_TRUE(sameColumns(rolling, done, three + 1, 100)) << "the 8 moved";
  EXPECT_FALSE(sameColumns(rolling, done, one, three)) << "the middle digit did not roll";
}

TEST_F(ContentTransitionTest, NumericTextOutsideAnAnimationChangesAtOnce) {
  std::string value = "128";
  auto h = host([&] {
    return Text(value).monospacedDigit().contentTransition(ContentTransition::numericText());
  });
  value = "129";
  h->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(h->layoutDump(true).find("rolling="), std::string::npos) << h->layoutDump(true);
  EXPECT_FALSE(h->isAnimating(Graph::now()));
}

TEST_F(ContentTransitionTest, AReplacedSymbolShrinksAwayBeforeTheNewOneGrows) {
  std::string symbol = "arrow.down";
  auto h = host([&] {
    return SymbolImage(symbol)
        .font(Font::system(20))
        .contentTransition(ContentTransition::symbolReplace());
  });
  const Bitmap before = picture(*h);
  // No animated change is needed: the effect keeps its own time.
  symbol = "checkmark";
  h->invalidate();
  // Advancing by no time still runs the pass that finds the new symbol and starts the effect, so
  // this picture shows its very first moment.
  scheduler_.advanceBy(0s);
  const Bitmap atStart = picture(*h);
  scheduler_.advanceBy(base::Seconds(ContentTransition::kReplaceDuration / 4));
  EXPECT_NE(h->layoutDump(true).find("replacing=\"arrow.down\" progress=0.25"), std::string::npos)
      << h->layoutDump(true);
  const Bitmap shrinking = picture(*h);
  // Together with the quarter before, this brings the effect exactly to its end, where the host
  // must have stopped animating.
  scheduler_.advanceBy(base::Seconds(ContentTransition::kReplaceDuration * 3 / 4));
  const Bitmap after = picture(*h);
  EXPECT_TRUE(sameColumns(atStart, before, 0, 100)) << "the old symbol did not start in full";
  EXPECT_FALSE(sameColumns(shrinking, before, 0, 100));
  EXPECT_FALSE(sameColumns(after, before, 0, 100));
  // Half faded and three quarters its size: much less ink than before.
  auto ink = [](const Bitmap& b) {
    double sum = 0;
    for (int x = 0; x < b.pixelWidth(); ++x)
      for (int y = 0; y < b.pixelHeight(); ++y) sum += b.pixel(x, y).a;
    return sum;
  };
  // Fading scales the ink once, shrinking scales it by area, so twice: 0.5 × 0.75 × 0.75 is about
  // 0.28. The tolerance accepts 0.18 to 0.38 of the first picture's ink.
  EXPECT_NEAR(ink(shrinking), ink(before) * 0.5 * 0.75 * 0.75, ink(before) * 0.1);
  EXPECT_FALSE(h->isAnimating(Graph::now()));
}

}  // namespace
}  // namespace ui
