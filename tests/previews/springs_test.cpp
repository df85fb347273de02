// The bubble's springs sampled frame by frame: the shown motion against the
// critically damped curve, the capped and empty time steps, the snap at rest
// and the end of a fold.

#include <cmath>
#include <numbers>
#include <vector>

#include "panelkit/tip_controller.h"
#include "previews_fixture.h"

namespace strandle {
namespace {

// Puts every spring at rest at 0, with the panel's clock at `now`.
void rest(PreviewPanel& panel, double now) {
  // The list holds pointers so that the loop resets the panel's own springs. Assigning {} zeroes
  // value, velocity and target together, and a spring stays still until a test gives it a target.
  for (PreviewPanel::Spring* s : {&panel.centerX, &panel.bottom, &panel.width, &panel.height,
                                  &panel.slide, &panel.opacity, &panel.contentOpacity})
    *s = {};
  // Fold state and motion are reset too, so a test doesn't depend on what boot left behind.
  panel.isFolding = false;
  panel.motion = PreviewPanel::kShowMotion;
  // The next step measures its elapsed time from here: after rest(p, 10), step(10.25) sees a gap
  // of 0.25 s.
  panel.lastTick = now;
}

TEST_F(PreviewsTest, TheShownMotionFollowsTheCriticallyDampedCurve) {
  boot(desk(72));
  PreviewPanel& p = bubble();
  rest(p, 100);
  p.centerX.target = 100;
  // The angular frequency of a spring with a 0.3 s response, about 20.9 per second.
  const double omega = 2 * std::numbers::pi / 0.3;
  double now = 100;
  for (int frame = 1; frame <= 48; ++frame) {
    now += 1.0 / 120;
    p.step(now);
    // Every frame is stepped, but only each twelfth is compared: at 0.1, 0.2, 0.3 and 0.4 s.
    if (frame % 12) continue;
    const double t = frame / 120.0;
    // The closed form for a start at rest at 0 with target 100. At t = 0.1, omega * t is about
    // 2.09, which gives about 61.9; at 0.4 it is about 99.8.
    const double expected = 100 * (1 - (1 + omega * t) * std::exp(-omega * t));
    EXPECT_NEAR(p.centerX.value, expected, 0.8) << "t=" << t;
    EXPECT_LE(p.centerX.value, 100);  // damping 1 never overshoots
  }
}

TEST_F(PreviewsTest, AStepWithoutTimeChangesNoSpringButStillLooksForRest) {
  boot(desk(72));
  PreviewPanel& p = bubble();
  rest(p, 50);
  // Value 0, velocity 40, target 100: far from rest and moving, so even a tiny step would change
  // the value.
  p.centerX = {0, 40, 100};
  p.step(50);
  EXPECT_EQ(p.centerX, (PreviewPanel::Spring{0, 40, 100}));
  p.step(49);  // a target time before the last one counts as none
  EXPECT_EQ(p.centerX, (PreviewPanel::Spring{0, 40, 100}));
}

TEST_F(PreviewsTest, ALateFrameAdvancesTheSpringsByAThirtiethOfASecondAtMost) {
  boot(desk(72));
  PreviewPanel& p = bubble();
  // Each call starts again from rest, so the gap is the only difference between the samples.
  const auto after = [&](double gap) {
    rest(p, 10);
    p.width = {0, 0, 200};
    p.opacity = {0, 0, 1};
    p.step(10 + gap);
    return std::vector<double>{p.width.value, p.width.velocity, p.opacity.value};
  };
  const std::vector<double> capped = after(1.0 / 30);
  const std::vector<double> late = after(0.25);
  for (std::size_t i = 0; i < capped.size(); ++i) EXPECT_NEAR(late[i], capped[i], 1e-9) << i;
  // A gap under the cap must still count in full: 1/40 s brings the width to roughly 19.5 of 200,
  // against 31 for 1/30 s. A step of fixed length would fail here.
  EXPECT_LT(after(1.0 / 40)[0], capped[0] - 1);
}

TEST_F(PreviewsTest, SpringsAtRestAreSnappedAndTheLinkPauses) {
  boot(desk(72));
  previews().labelHovered({400, 3, 60, 60}, "Downloads", std::nullopt, std::nullopt);
  advance(0.05);
  // Checked in mid-motion, so that the pause seen later is known to come from settling.
  ASSERT_FALSE(bubble().link()->isPaused());
  settle();
  const PreviewPanel& p = bubble();
  EXPECT_TRUE(p.link()->isPaused());
  for (const PreviewPanel::Spring& s :
       {p.centerX, p.bottom, p.width, p.height, p.slide, p.opacity, p.contentOpacity}) {
    // Exact equality holds only through the snap, as the curve itself nears its target without
    // reaching it.
    EXPECT_EQ(s.value, s.target);
    EXPECT_EQ(s.velocity, 0);
  }
  // The frame is the resting place, on whole device pixels.
  const base::Rect f = bubble().frame(), t = bubble().targetFrame();
  EXPECT_NEAR(f.minX(), t.minX(), 0.5);
  EXPECT_NEAR(f.minY(), t.minY(), 0.5);
  EXPECT_NEAR(f.width(), t.width(), 0.5);
  EXPECT_NEAR(f.height(), t.height(), 0.5);
}

TEST_F(PreviewsTest, AFoldEndsInTheFirstFrameWhoseAlphaIsBelowTwoPercent) {
  boot(desk(72));
  const base::Rect at{400, 3, 60, 60};
  previews().labelHovered(at, "A long title for a small tile", std::nullopt, std::nullopt);
  settle();
  ASSERT_TRUE(controller().tips().label);
  bubble().fold();
  EXPECT_EQ(bubble().motion, PreviewPanel::kFoldMotion);
  EXPECT_TRUE(bubble().ignoresMouseEvents());
  double before = 1;
  // One frame at a time, so `before` ends as the opacity ahead of the frame that hid the bubble.
  while (bubble().isVisible()) {
    before = bubble().opacity.value;
    advance(1.0 / 120);
  }
  // Had the fold run on past the first frame below 0.02, this value would be below it too.
  EXPECT_GE(before, 0.02);
  EXPECT_GT(std::abs(bubble().width.value - bubble().width.target), 0.2);  // still shrinking
  EXPECT_FALSE(bubble().isFolding);
  EXPECT_TRUE(bubble().ghosts().empty());
  EXPECT_FALSE(controller().tips().label);  // told that the bubble went
}

TEST_F(PreviewsTest, TheBubbleKeepsEightPointsFromTheScreensSides) {
  boot(desk(72));
  // The tile's middle is at x = 10, so a bubble centred on it and wider than 4 points would pass
  // the margin.
  previews().labelHovered({0, 3, 20, 60}, "At the left edge", std::nullopt, std::nullopt);
  settle();
  EXPECT_EQ(bubble().frame().minX(), 8);
  previews().labelHovered({1492, 3, 20, 60}, "At the right edge", std::nullopt, std::nullopt);
  settle();
  EXPECT_EQ(bubble().frame().maxX(), 1512 - 8);
}

TEST_F(PreviewsTest, AFourthGhostDropsTheOldest) {
  boot(desk(72));
  const base::Rect at{400, 3, 60, 60};
  previews().labelHovered(at, "One", std::nullopt, std::nullopt);
  settle();
  // Each new title turns the one before it into a ghost. The short advances keep One, Two and
  // Three alive together.
  for (const char* title : {"Two", "Three", "Four"}) {
    previews().labelHovered(at, title, std::nullopt, std::nullopt);
    advance(0.02);
  }
  // Copied now because the list has let go of it by the time its layer is checked.
  const auto oldest = bubble().ghosts().front();
  previews().labelHovered(at, "Five", std::nullopt, std::nullopt);
  EXPECT_EQ(bubble().ghosts().size(), 3u);
  EXPECT_NE(bubble().ghosts().front(), oldest);
  EXPECT_EQ(oldest->superlayer(), nullptr);
}

TEST_F(PreviewsTest, PresentingDuringAFoldTurnsTheBubbleBack) {
  boot(desk(72));
  const base::Rect at{400, 3, 60, 60};
  previews().labelHovered(at, "Trash", std::nullopt, std::nullopt);
  settle();
  bubble().fold();
  // Long enough for the fold to be under way, short enough that the bubble is still up.
  advance(0.03);
  bubble().present(at);
  // Flag and motion are read before time moves on, so present itself must have reversed the fold.
  EXPECT_FALSE(bubble().isFolding);
  EXPECT_EQ(bubble().motion, PreviewPanel::kShowMotion);
  settle();
  EXPECT_TRUE(bubble().isVisible());
  EXPECT_EQ(bubble().alphaValue(), 1);
}

}  // namespace
}  // namespace strandle
