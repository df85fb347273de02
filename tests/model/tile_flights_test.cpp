// Clicks on app tiles start the window flights: the front app's pictures fly
// into its tile as it hides, a click during that flight turns it around and
// the app comes back as the pictures land, and the model reads a fresh
// window list once a flight has ended.

#include <gtest/gtest.h>

#include "flights/window_animator.h"
#include "model/desk_with_spaces.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

TEST_F(DeskTest, ClicksFlyTheFrontAppIntoItsTileAndTurnTheFlightAround) {
  const std::int32_t safari = pid("com.apple.Safari");
  animator_->preparePictures(tile("com.apple.Safari").item.app);
  advance(0.5s);
  ASSERT_FALSE(animator_->preparing.count(safari));

  click("com.apple.Safari");
  // Pictures ready from the approach: the flight starts within the click.
  EXPECT_EQ(animator_->phase(safari), WindowAnimator::Phase::hiding);
  EXPECT_TRUE(animator_->flights.count(safari));
  EXPECT_TRUE(isHidden("com.apple.Safari"));

  advance(0.1s);
  click("com.apple.Safari");
  EXPECT_EQ(animator_->phase(safari), WindowAnimator::Phase::showing);
  EXPECT_TRUE(isHidden("com.apple.Safari"));  // until the pictures land
  advance(0.3s);
  EXPECT_FALSE(isHidden("com.apple.Safari"));
  EXPECT_EQ(front(), "com.apple.Safari");
  advance(0.2s);
  EXPECT_FALSE(animator_->phase(safari));
  EXPECT_TRUE(animator_->overlays.begin()->second->contentView()->layer()->sublayers().empty());
}

}  // namespace
}  // namespace strandle
