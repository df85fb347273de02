// Declarative changes animating on the virtual clock: withAnimation, view
// transitions, matched geometry, and state that follows its keyed item.

#include <cairo.h>
#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "ui/hosting_view.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// Changes a hosted view's inputs inside or outside withAnimation, then steps virtual time and
// inspects the result. The plain layoutDump() gives the layout the change leads to, while
// layoutDump(true) gives what is presented at that moment, so the two differ only while something
// is moving. A test first lays out its host, then changes state and invalidates, and then advances
// the scheduler, which runs the pending update and moves the animation on.
class KitAnimationTest : public testing::Test {
 protected:
  // Updates once before returning, so a test's change has an earlier layout to animate from. The
  // body runs again on later updates, so locals it captures by reference must outlive those
  // updates.
  std::shared_ptr<HostingView> host(std::function<View()> body, base::Size size = {100, 20}) {
    auto h = std::make_shared<HostingView>(std::move(body));
    h->setFrame({0, 0, size.width, size.height});
    h->update();
    return h;
  }
  base::Scheduler scheduler_;
};

TEST_F(KitAnimationTest, WithAnimationMovesFramesAlongTheCurve) {
  auto width = std::make_shared<State<double>::Box>(State<double>::Box{20, nullptr});
  const State<double> w(width);
  std::shared_ptr<HostingView> h;
  h = host([&] { return ColorView(Color::red()).frame(*w, 10).accessibilityLabel("bar"); });
  // The box starts with a null callback because the host must exist before it can be invalidated;
  // from here on, w.set() leads to a new update.
  width->invalidate = [&] { h->invalidate(); };
  withAnimation(Animation::linear(1), [&] { w.set(60); });
  // A zero step runs the pending update without using up animation time. The plain dump already
  // has the final frame: 60 wide in 100 starts at (100 - 60) / 2 = 20.
  scheduler_.advanceBy(0s);
  EXPECT_NE(h->layoutDump().find("Frame [20, 5, 60, 10]"), std::string::npos) << h->layoutDump();
  scheduler_.advanceBy(0.5s);
  // Half way from [40, 5, 20, 10] to [20, 5, 60, 10].
  EXPECT_NE(h->layoutDump(true).find("Frame [30, 5, 40, 10]"), std::string::npos)
      << h->layoutDump(true);
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(h->layoutDump(true), h->layoutDump());
  // Without an animation the change shows at once.
  w.set(10);
  scheduler_.advanceBy(0s);
  EXPECT_EQ(h->layoutDump(true), h->layoutDump());
}

TEST_F(KitAnimationTest, InsertedViewsComeInWithTheirTransition) {
  bool shown = false;
  auto h = host([&] {
    return If(shown, ColorView(Color::red()).frame(10, 10).transition(Transition::fade()));
  });
  shown = true;
  // shown is a plain bool that nothing observes, so the invalidation itself has to happen inside
  // withAnimation for the insertion to animate.
  withAnimation(Animation::linear(0.4), [&] { h->invalidate(); });
  // 0.1 s of a 0.4 s linear fade gives 0.1 / 0.4 = 0.25.
  scheduler_.advanceBy(0.1s);
  EXPECT_NE(h->layoutDump(true).find("presented=(0.25, 1)"), std::string::npos)
      << h->layoutDump(true);
  scheduler_.advanceBy(0.4s);
  EXPECT_EQ(h->layoutDump(true).find("presented="), std::string::npos);
}

TEST_F(KitAnimationTest, RemovedViewsLeaveByTheirTransition) {
  bool shown = true;
  auto h = host([&] {
    return If(shown, ColorView(Color::red()).frame(100, 20).transition(Transition::fade()));
  });
  shown = false;
  withAnimation(Animation::linear(0.4), [&] { h->invalidate(); });
  scheduler_.advanceBy(0.1s);
  // The removed view leaves the layout at once, although it is still drawn while it fades.
  EXPECT_EQ(h->layoutDump(), "");
  // Still drawn, three quarters opaque.
  auto picture = [&] {
    auto b = Bitmap::create(100, 20);
    cairo_t* cr = cairo_create(b.surface());
    h->draw(cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface is flushed before its pixels are read directly.
    cairo_surface_flush(b.surface());
    return b;
  };
  EXPECT_NEAR(picture().pixel(50, 10).a, 0.75, 0.01);
  scheduler_.advanceBy(0.4s);
  EXPECT_EQ(picture().pixel(50, 10).a, 0);
}

TEST_F(KitAnimationTest, MatchedGeometryStartsWhereTheOtherViewWas) {
  bool left = true;
  const Namespace ns{"tiles"};
  auto h = host([&] {
    const View tile = ColorView(Color::blue()).frame(10, 10).matchedGeometryEffect("Mail", ns);
    // The spacer takes the 90 points the tile leaves, which puts the tile at x 0 or x 90 depending
    // on the branch shown.
    return HStack({.spacing = 0}, {If(left, tile), Spacer(0), If(!left, tile)})
        .frame(FrameSpec{.maxWidth = infinity});
  });
  left = false;
  withAnimation(Animation::linear(1), [&] { h->invalidate(); });
  scheduler_.advanceBy(0.5s);
  // Drawn moving from x 0 to x 90: half way at 45.
  EXPECT_NE(h->layoutDump(true).find("Frame [90, 5, 10, 10] matched=[45, 5, 10, 10]"),
            std::string::npos)
      << h->layoutDump(true);
}

TEST_F(KitAnimationTest, StateFollowsItsKeyedItemWhenTheListIsReordered) {
  std::vector<std::string> names = {"a", "b"};
  auto h = host([&] {
    return HStack({.spacing = 0},
                  {ForEach<std::string>(
                      names, [](const std::string& n) { return Key(n); },
                      [](const std::string& n) {
                        return WithState<std::string>(n + "-state", [](State<std::string> s) {
                          return ColorView(Color::red()).frame(10, 10).accessibilityLabel(*s);
                        });
                      })});
  });
  EXPECT_NE(h->layoutDump().find("Frame [40, 5, 10, 10] label=\"a-state\""), std::string::npos)
      << h->layoutDump();
  names = {"b", "a", "c"};
  h->invalidate();
  // Three items are 30 wide and start at (100 - 30) / 2 = 35, so b is at 35 and a at 45.
  scheduler_.advanceBy(0s);
  const std::string dump = h->layoutDump();
  EXPECT_NE(dump.find("Frame [45, 5, 10, 10] label=\"a-state\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("Frame [35, 5, 10, 10] label=\"b-state\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("label=\"c-state\""), std::string::npos) << dump;
}

// A timeline is drawn once a frame while it shows (60 Hz without a screen),
// and its display link stops with it: once it is gone, nothing redraws.
TEST_F(KitAnimationTest, ATimelineDrawsOnEveryFrameWhileItShows) {
  auto shown = std::make_shared<bool>(true);
  auto frames = std::make_shared<int>(0);
  const auto h = host([shown, frames] {
    return If(*shown, AnimationTimeline([frames] {
      ++*frames;
      return ColorView(Color::red());
    }));
  });
  // Stopping half a frame off the beat keeps both ends of the next step clear of a frame boundary,
  // so it spans exactly ten.
  scheduler_.advanceBy(base::Seconds(0.5 / 60));  // between two frames
  const int first = *frames;
  scheduler_.advanceBy(base::Seconds(10.0 / 60));
  EXPECT_EQ(*frames - first, 10);
  *shown = false;
  h->invalidate();
  scheduler_.advanceBy(0s);
  // Read after the zero step, so the update that removes the timeline is not counted as a redraw.
  const auto updates = h->updateCount();
  scheduler_.advanceBy(1s);
  EXPECT_EQ(h->updateCount(), updates);
}

}  // namespace
}  // namespace ui
