// In-place window effects on the virtual clock: pictures rise over their
// windows from 96 % in 0.18 s, hold where they are, sink away, and all go
// when the drag ends (held ones shrinking at once, rising ones fading 0.18 s
// later) or when a new drag begins.

#include "flights_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Starts effects by bundle name and reads back what the animator keeps for them. Each test
// captures first, since a rise needs fresh pictures. The clock moves when a test advances it, so a
// check right after a call sees what that call did by itself.
class InPlaceTest : public FlightsTest {
 protected:
  // The answer tells whether a rise began; it is false when the pictures are too old.
  bool rise(const std::string& bundle) {
    return animator().riseInPlace(pid(bundle), animator().windows(pid(bundle)));
  }
  // Null when the animator has no entry for the application. The shared pointer keeps the effect
  // alive for the caller even if the entry is erased meanwhile.
  std::shared_ptr<WindowAnimator::InPlace> effect(const std::string& bundle) {
    const auto it = animator().inPlace.find(pid(bundle));
    return it == animator().inPlace.end() ? nullptr : it->second;
  }
};

TEST_F(InPlaceTest, ARiseGrowsThePicturesFromNinetySixPercentAndFadesThemIn) {
  capture("com.apple.Safari");
  ASSERT_TRUE(rise("com.apple.Safari"));
  ASSERT_EQ(pictures().size(), 2u);
  const auto& layer = *pictures()[0];
  // 480 by 384 is 96 % of 500 by 400, shrunk about the middle: 10 points in at the left and right,
  // 8 at the top and bottom.
  expectRect(drawn(layer).frame, {610, 408, 480, 384}, 1e-6);
  EXPECT_EQ(drawn(layer).opacity, 0);
  EXPECT_EQ(layer.zPosition(), 2.0);
  advance(0.09s);
  EXPECT_GT(drawn(layer).opacity, 0.5);
  advance(0.1s);
  expectRect(drawn(layer).frame, kNews, 1e-6);
  EXPECT_EQ(drawn(layer).opacity, 1);
  // A finished rise keeps the rising state: 0.19 s have passed and the rise takes 0.18 s.
  EXPECT_EQ(effect("com.apple.Safari")->state, WindowAnimator::InPlace::State::rising);
}

TEST_F(InPlaceTest, ARiseWithoutFreshPicturesStoresNothing) {
  capture("com.apple.Safari");
  // Just past the 2.0 s a rise accepts. The refusal must leave neither an entry nor a layer
  // behind.
  advance(2.01s);
  EXPECT_FALSE(rise("com.apple.Safari"));
  EXPECT_TRUE(animator().inPlace.empty());
  EXPECT_TRUE(pictures().empty());
}

TEST_F(InPlaceTest, AHoldFreezesARiseWhereItIsDrawn) {
  capture("com.apple.Safari");
  rise("com.apple.Safari");
  advance(0.06s);
  const Drawn mid = drawn(*pictures()[0]);
  animator().holdInPlace(pid("com.apple.Safari"));
  // Well past the rise's 0.18 s: had the animation gone on, the picture would have left the place
  // and opacity noted in mid.
  advance(0.5s);
  expectRect(drawn(*pictures()[0]).frame, mid.frame, 1e-6);
  EXPECT_NEAR(drawn(*pictures()[0]).opacity, mid.opacity, 1e-9);
  // Held pictures lie below rising ones, which are at 2.
  EXPECT_EQ(pictures()[0]->zPosition(), 1.0);
}

TEST_F(InPlaceTest, AHoldWithoutAnEffectShowsTheCachedWindowsAtOnce) {
  capture("com.apple.mail");
  animator().holdInPlace(pid("com.apple.mail"));  // no cached list: nothing
  EXPECT_TRUE(animator().inPlace.empty());
  // Asking for the windows fills the list the hold reads, so the call that did nothing above now
  // shows a picture.
  animator().windows(pid("com.apple.mail"));
  animator().holdInPlace(pid("com.apple.mail"));
  ASSERT_EQ(pictures().size(), 1u);
  expectRect(drawn(*pictures()[0]).frame, {200, 200, 800, 500}, 1e-6);  // Inbox
  EXPECT_EQ(drawn(*pictures()[0]).opacity, 1);
  EXPECT_TRUE(pictures()[0]->animationKeys().empty());
}

TEST_F(InPlaceTest, ARiseDuringASinkTurnsItAroundAndTheSinkNoLongerEndsIt) {
  capture("com.apple.Safari");
  rise("com.apple.Safari");
  advance(0.2s);
  animator().sinkInPlace(pid("com.apple.Safari"));
  // Half of the sink's 0.12 s, so the picture is caught part way out.
  advance(0.06s);
  const double sunk = drawn(*pictures()[0]).opacity;
  EXPECT_LT(sunk, 1);
  EXPECT_TRUE(rise("com.apple.Safari"));
  EXPECT_NEAR(drawn(*pictures()[0]).opacity, sunk, 1e-9);
  // The first sink would have ended 0.06 s from here. Its end must not take away the entry or the
  // pictures, which now belong to the new rise.
  advance(0.3s);
  ASSERT_TRUE(effect("com.apple.Safari"));
  EXPECT_EQ(drawn(*pictures()[0]).opacity, 1);
}

TEST_F(InPlaceTest, ASinkWhoseEntryTheModelDroppedStillTakesItsPicturesAway) {
  capture("com.apple.Safari");
  rise("com.apple.Safari");
  advance(0.2s);
  animator().sinkInPlace(pid("com.apple.Safari"));
  animator().inPlace.clear();  // the model changes the entries as it needs
  ASSERT_EQ(pictures().size(), 2u);
  advance(0.11s);
  EXPECT_EQ(pictures().size(), 2u);
  advance(0.02s);  // the sink's 0.12 s are over
  EXPECT_TRUE(pictures().empty());
  EXPECT_FALSE(overlay()->isVisible());
}

TEST_F(InPlaceTest, TheDragsEndShrinksHeldPicturesAndFadesRisingOnesAfterThem) {
  capture("com.apple.Safari");
  capture("com.apple.mail");
  animator().windows(pid("com.apple.mail"));
  animator().holdInPlace(pid("com.apple.mail"));
  rise("com.apple.Safari");
  ASSERT_EQ(pictures().size(), 3u);
  // Both layers are fetched now, because mail's entry is already gone when its layer is checked
  // below.
  const auto held = effect("com.apple.mail")->parts[0].layer;
  const auto rising = effect("com.apple.Safari")->parts[0].layer;

  animator().sinkAllInPlace();
  EXPECT_EQ(effect("com.apple.mail")->state, WindowAnimator::InPlace::State::sinking);
  advance(0.17s);
  EXPECT_LT(drawn(*held).opacity, 0.2);
  EXPECT_NEAR(drawn(*rising).opacity, 1, 0.05);  // still finishing its rise
  // At 0.185 s the held picture's 0.18 s are over: it is removed, and the rising ones begin to
  // sink.
  advance(0.015s);
  EXPECT_FALSE(effect("com.apple.mail"));
  EXPECT_EQ(held->superlayer(), nullptr);
  EXPECT_EQ(effect("com.apple.Safari")->state, WindowAnimator::InPlace::State::sinking);
  advance(0.06s);
  EXPECT_LT(drawn(*rising).opacity, 1);
  // The rising ones sink from 0.18 s to 0.30 s, and the clock now stands at 0.315 s.
  advance(0.07s);
  EXPECT_TRUE(animator().inPlace.empty());
  EXPECT_FALSE(overlay()->isVisible());
}

TEST_F(InPlaceTest, WithNothingHeldRisingPicturesFadeAtOnce) {
  capture("com.apple.Safari");
  rise("com.apple.Safari");
  animator().sinkAllInPlace();
  // With no held picture to wait for, a millisecond is enough to reach the sinking state, where
  // the test above needs 0.18 s.
  advance(0.001s);
  EXPECT_EQ(effect("com.apple.Safari")->state, WindowAnimator::InPlace::State::sinking);
  advance(0.13s);
  EXPECT_TRUE(animator().inPlace.empty());
}

TEST_F(InPlaceTest, ANewDragClearsEveryEffectAtOnce) {
  capture("com.apple.Safari");
  rise("com.apple.Safari");
  advance(0.05s);
  // No advance follows, so the entries, the layers and the panel must all go within this call, in
  // the middle of a rise.
  animator().clearInPlace();
  EXPECT_TRUE(animator().inPlace.empty());
  EXPECT_TRUE(pictures().empty());
  EXPECT_FALSE(overlay()->isVisible());
}

}  // namespace
}  // namespace strandle
