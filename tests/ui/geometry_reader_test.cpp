// The geometry reader: it takes the space offered, its content is built from
// where it landed (in the hosting view's space) and laid out from its top
// leading corner, follows when the reader moves, and animates with the
// animation in force where the reader stands.

#include <gtest/gtest.h>

#include <vector>

#include "base/scheduler.h"
#include "ui/hosting_view.h"
#include "ui/view.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// Hosts a view without a window. The body is a closure over a test's locals, so a test changes a
// local, calls invalidate() and advances the scheduler to get a new pass.
class GeometryReaderTest : public testing::Test {
 protected:
  std::shared_ptr<HostingView> host(std::function<View()> body, base::Size size) {
    auto h = std::make_shared<HostingView>(std::move(body));
    h->setFrame({0, 0, size.width, size.height});
    h->update();
    return h;
  }
  // Time moves only through advanceBy(), so an animation can be examined at an exact moment.
  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
};

TEST_F(GeometryReaderTest, ContentIsBuiltFromTheReadersPlaceAndLaidOutFromItsTopLeft) {
  std::vector<GeometryProxy> seen;
  int appeared = 0;
  auto h = host(
      [&] {
        return HStack({.spacing = 0},
                      {ColorView(Color::red()).frame(50, 100), GeometryReader([&](GeometryProxy g) {
                         seen.push_back(g);
                         // Half of the 150 offered is 75, the width in the dump below.
                         return ColorView(Color::blue()).frame(g.size.width / 2, 10).onAppear([&] {
                           ++appeared;
                         });
                       })});
      },
      {200, 100});
  ASSERT_EQ(seen.size(), 1u);  // built once per pass, after layout
  EXPECT_EQ(seen[0].size, (base::Size{150, 100}));
  // The fixed 50 wide colour leaves 200 - 50 = 150 for the reader, which starts at x = 50.
  EXPECT_EQ(seen[0].frame, (base::Rect{50, 0, 150, 100}));
  EXPECT_EQ(appeared, 1);
  // The content stands at the reader's own corner, (50, 0); centred in 150 × 100 it would have
  // been at (87.5, 45).
  EXPECT_EQ(h->layoutDump(),
            "HStack [0, 0, 200, 100] spacing=0\n"
            "  Frame [0, 0, 50, 100] width=50 height=100\n"
            "    Color [0, 0, 50, 100] fill=#FF3B30\n"
            "  GeometryReader [50, 0, 150, 100]\n"
            "    Frame [50, 0, 75, 10] width=75 height=10\n"
            "      Color [50, 0, 75, 10] fill=#007AFF\n");
}

TEST_F(GeometryReaderTest, ContentFollowsWhenTheReaderMoves) {
  double lead = 50;
  std::vector<base::Rect> frames;
  auto h = host(
      [&] {
        return HStack({.spacing = 0}, {ColorView(Color::red()).frame(lead, 20),
                                       GeometryReader([&](GeometryProxy g) {
                                         frames.push_back(g.frame);
                                         return EmptyView();
                                       })});
      },
      {200, 20});
  lead = 80;
  h->invalidate();
  // Runs the posted update without moving the clock.
  scheduler_.advanceBy(0s);
  // The widths are 200 - 50 = 150 and 200 - 80 = 120. Two entries mean one build for each pass.
  EXPECT_EQ(frames, (std::vector<base::Rect>{{50, 0, 150, 20}, {80, 0, 120, 20}}));
}

TEST_F(GeometryReaderTest, ContentAnimatesWithTheAnimationWhereTheReaderStands) {
  double alpha = 1;
  auto h = host(
      [&] {
        // The animation is attached outside the reader while the opacity changes in the content
        // the reader builds, so it has to reach that content.
        return GeometryReader([&](GeometryProxy) {
                 return ColorView(Color::red()).opacity(alpha).frame(10, 10);
               })
            .animation(Animation::linear(1), alpha);
      },
      {100, 20});
  alpha = 0;
  h->invalidate();
  // The update posted by invalidate() runs at the start of this step, so the one second linear
  // fade is halfway: 1 towards 0 gives 0.5.
  scheduler_.advanceBy(0.5s);
  EXPECT_NE(h->layoutDump(true).find("opacity=0 presented=(0.5)"), std::string::npos)
      << h->layoutDump(true);
  scheduler_.advanceBy(0.5s);
  // Passing true adds the presented values where they differ from the targets; equal dumps mean
  // the fade has ended.
  EXPECT_EQ(h->layoutDump(true), h->layoutDump());
}

}  // namespace
}  // namespace ui
