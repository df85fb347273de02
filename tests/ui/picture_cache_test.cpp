// Shadows, images and gradients kept as pixels between draws: drawn again
// from what was kept, a picture is the same; a changed look is drawn anew.

#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "ui/animation.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

class PictureCacheTest : public testing::Test {
 protected:
  void show(View view) {
    host_ = std::make_shared<HostingView>(std::move(view));
    window_.setFrame({0, 0, 120, 60});
    window_.setOpaque(false);
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    scheduler_.advanceBy(0s);
  }
  static bool samePixels(const Bitmap& a, const Bitmap& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
      for (int x = 0; x < a.pixelWidth(); ++x)
        if (a.rawPixel(x, y) != b.rawPixel(x, y)) return false;
    return true;
  }

  base::Scheduler scheduler_;
  Window window_{"test"};
  std::shared_ptr<HostingView> host_;
};

View scene(Color dot) {
  return HStack({.spacing = 6},
                {Capsule().fill(dot).frame(18, 5).shadow(Color::black().opacity(0.35), 2, 0, 0.5),
                 Image(Bitmap::solid({8, 8}, Color::red(), 2)).resizable().frame(21.5, 21.5),
                 Circle()
                     .fill(RadialGradient{evenStops({Color::white(), Color::white(1, 0)}),
                                          UnitPoint::center(), 0, 25})
                     .frame(50, 50)});
}

TEST_F(PictureCacheTest, ADrawFromKeptPicturesMatchesTheFirst) {
  show(scene(Color::blue()));
  const Bitmap first = renderWindow(window_, 2);
  const Bitmap second = renderWindow(window_, 2);
  EXPECT_TRUE(samePixels(first, second));
  // The same scene in a view of its own, drawn once, is the same too.
  EXPECT_TRUE(samePixels(first, renderView(scene(Color::blue()), {120, 60}, 2)));
}

TEST_F(PictureCacheTest, AChangedLookIsDrawnAnew) {
  show(scene(Color::blue()));
  renderWindow(window_, 2);
  host_->setRootView(scene(Color::green()));
  const Bitmap changed = renderWindow(window_, 2);
  EXPECT_TRUE(samePixels(changed, renderView(scene(Color::green()), {120, 60}, 2)));
}

// A kept view's drawing is kept too: drawn again from its picture it is the
// same, and a state change inside it is drawn anew.
TEST_F(PictureCacheTest, AKeptViewIsDrawnFromItsPictureUntilItChanges) {
  State<bool> lit;
  auto tile = [&lit] {
    return Memo<int>(1, [&lit](const int&) {
      return WithState<bool>(false, [&lit](State<bool> state) {
        lit = state;
        return scene(*state ? Color::green() : Color::blue());
      });
    });
  };
  show(tile());
  const Bitmap first = renderWindow(window_, 2);
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(samePixels(renderWindow(window_, 2), first));
  EXPECT_TRUE(samePixels(first, renderView(scene(Color::blue()), {120, 60}, 2)));
  lit.set(true);
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(
      samePixels(renderWindow(window_, 2), renderView(scene(Color::green()), {120, 60}, 2)));
}

// A kept view moved as a whole is put down from its picture where it now
// stands (at whole pixels or between them) as if drawn anew.
TEST_F(PictureCacheTest, AKeptViewMovedAsAWholeDrawsAsIfDrawnAnew) {
  double lead = 4;
  auto row = [&lead] {
    return HStack({.spacing = 0}, {Spacer().frame(lead, 10),
                                   Memo<int>(1, [](const int&) { return scene(Color::blue()); })});
  };
  host_ = std::make_shared<HostingView>([&] { return row(); });
  window_.setFrame({0, 0, 160, 60});
  window_.setOpaque(false);
  window_.setContentView(host_);
  window_.orderFrontRegardless();
  scheduler_.advanceBy(0s);
  renderWindow(window_, 2);
  for (double to : {10.0, 10.25, 4.0}) {
    lead = to;
    host_->invalidate();
    scheduler_.advanceBy(0s);
    EXPECT_TRUE(samePixels(renderWindow(window_, 2), renderView(row(), {160, 60}, 2))) << to;
  }
}

// An animation inside a kept view is drawn as it runs, not from a picture,
// and the view is drawn from a picture of where it stopped once it ends.
TEST_F(PictureCacheTest, AKeptViewAnimatingInsideIsDrawnAsItRuns) {
  State<double> width;
  auto bar = [](double w) {
    return HStack({.spacing = 0}, {ColorView(Color::blue()).frame(w, 20), Spacer()}).frame(120, 60);
  };
  show(Memo<int>(1, [&](const int&) {
    return WithState<double>(20, [&](State<double> state) {
      width = state;
      return bar(*state);
    });
  }));
  renderWindow(window_, 2);
  withAnimation(Animation::linear(1), [&] { width.set(80); });
  scheduler_.advanceBy(0.5s);
  EXPECT_TRUE(samePixels(renderWindow(window_, 2), renderView(bar(50), {120, 60}, 2)));
  scheduler_.advanceBy(0.25s);
  EXPECT_TRUE(samePixels(renderWindow(window_, 2), renderView(bar(65), {120, 60}, 2)));
  scheduler_.advanceBy(0.25s);
  EXPECT_TRUE(samePixels(renderWindow(window_, 2), renderView(bar(80), {120, 60}, 2)));
  EXPECT_TRUE(samePixels(renderWindow(window_, 2), renderView(bar(80), {120, 60}, 2)));
}

}  // namespace
}  // namespace ui
