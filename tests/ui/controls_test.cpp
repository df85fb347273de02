// The ui kit's slider and toggle: the slider's mapping from pointer to value
// (clamping, steps, halves away from zero), its drag through a window (the
// press already moves it, the release ends it once), the track it reports to
// scenario runners, and the toggle's click.

#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "ui/drag_gesture.h"
#include "ui/hosting_view.h"
#include "ui/slider.h"
#include "ui/toggle.h"
#include "ui/window.h"

namespace ui {
namespace {

// Tests the slider in two layers: first the plain functions between pointer position and value,
// then presses, drags and releases sent through a window to hosted controls, the toggle and a bare
// drag gesture among them. The usual slider is 218 wide with an 18-point knob, so the knob's
// centre travels from x = 9 to x = 209 and values can be worked out by hand. Callbacks only record
// what they are told and nothing is fed back, so a slider's spec keeps its first value throughout
// a drag.
struct MappingCase {
  const char* name;
  double lower, upper;
  std::optional<double> step;
  double knob, width, x;
  double expected;
};

class SliderMappingTest : public testing::TestWithParam<MappingCase> {};

TEST_P(SliderMappingTest, PointerGivesValue) {
  const MappingCase& c = GetParam();
  const SliderSpec spec{.lower = c.lower, .upper = c.upper, .step = c.step, .knobDiameter = c.knob};
  // The pointer is held to the knob's travel, turned into a share of the span, then snapped: x =
  // 159 gives (159 − 9) / 200 = 0.75. Snapping comes after clamping, so a span that is no whole
  // number of steps can end above its upper value: from 0 to 1 by 0.4 the far end is 2.5 steps,
  // rounded to 3, which is 1.2.
  EXPECT_DOUBLE_EQ(sliderValue(spec, c.x, c.width), c.expected);
}

// Width 218 with an 18 pt knob: a travel of 200 from x = 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderMappingTest,
    testing::Values(MappingCase{"ThreeQuarters", 0, 1, std::nullopt, 18, 218, 159, 0.75},
                    MappingCase{"StepSnapsDown", 3, 12, 0.5, 18, 218, 9 + 0.52 * 200, 7.5},
                    MappingCase{"HalfRoundsUp", 0, 8, 1, 18, 218, 9 + 2.5 / 8 * 200, 3},
                    MappingCase{"NextHalfRoundsUp", 0, 8, 1, 18, 218, 9 + 3.5 / 8 * 200, 4},
                    MappingCase{"PastLeadingEnd", 3, 12, 0.5, 18, 218, -40, 3},
                    MappingCase{"PastTrailingEnd", 3, 12, 0.5, 18, 218, 900, 12},
                    MappingCase{"UnevenSpanPassesUpper", 0, 1, 0.4, 18, 218, 900, 1.2},
                    MappingCase{"NarrowSliderTravelsOnePoint", 0, 1, std::nullopt, 18, 10, 9.5,
                                0.5}),
    [](const testing::TestParamInfo<MappingCase>& info) { return info.param.name; });

TEST(SliderGeometryTest, PositionIsUnclampedAndTravelAtLeastOnePoint) {
  const SliderSpec spec{.lower = 0, .upper = 10, .knobDiameter = 18};
  // 12 − 18 would be negative; the floor of 1 keeps the mapping from dividing by zero or running
  // backwards.
  EXPECT_DOUBLE_EQ(sliderTravel(12, 18), 1);
  EXPECT_DOUBLE_EQ(sliderPosition(spec, 5, 218), 109);
  // The value 20 is twice the span, so 9 + 2 × 200 = 409, well outside the 218 points; a caller
  // that needs the knob on its track has to clamp first.
  EXPECT_DOUBLE_EQ(sliderPosition(spec, 20, 218), 409);
}

class ControlsTest : public testing::Test {
 protected:
  // Gives the window the size the view is tested at and updates at once, so that clicks and
  // accessibility lookups find a finished layout without the clock being advanced.
  std::shared_ptr<HostingView> show(View view, base::Size size = {218, 22}) {
    auto host = std::make_shared<HostingView>(std::move(view));
    window_.setFrame({0, 0, size.width, size.height});
    window_.setContentView(host);
    window_.orderFrontRegardless();
    host->update();
    return host;
  }
  // Turns a point measured from the view's top left into screen coordinates, which count upwards.
  // This holds only while the window stands at (0, 0), where show() puts it.
  base::Point screen(double x, double y) const { return {x, window_.frame().height() - y}; }

  View slider(bool disabled = false) {
    SliderSpec spec{.value = value_,
                    .lower = 0,
                    .upper = 1,
                    .knobDiameter = 18,
                    .onChange = [this](double v) { writes_.push_back(v); },
                    .onEnded = [this] { ++ended_; }};
    return Slider(std::move(spec)).disabled(disabled).accessibilityLabel("Level");
  }

  base::Scheduler scheduler_;
  Window window_{"test"};
  // Read when slider() builds its spec, so a change after that has no effect on the slider shown.
  // At 0.5 the knob stands at x = 9 + 0.5 × 200 = 109.
  double value_ = 0.5;
  std::vector<double> writes_;
  int ended_ = 0;
};

TEST_F(ControlsTest, AClickOnTheTrackSetsTheValueThereAndEndsOnce) {
  show(slider());
  window_.click(screen(159, 11), true);
  // The press writes the value; the release at the same place adds no second write, only the end.
  EXPECT_EQ(writes_, std::vector<double>{0.75});
  EXPECT_EQ(ended_, 1);
}

TEST_F(ControlsTest, HoldingStillWritesNothingMoreAndReleaseStillEnds) {
  show(slider());
  window_.mouseDown(screen(109, 11), MouseButton::left, true);  // the value it has
  window_.mouseDragged(screen(109, 11));
  EXPECT_TRUE(writes_.empty());
  window_.mouseUp(screen(109, 11));
  // An end can come without any write before it, so code listening for the end must not count on a
  // new value.
  EXPECT_EQ(ended_, 1);
}

TEST_F(ControlsTest, ADragWritesEachNewValueAndComingBackCounts) {
  show(slider());
  window_.mouseDown(screen(59, 11), MouseButton::left, true);
  window_.mouseDragged(screen(209, 11));
  window_.mouseDragged(screen(109, 11));  // back to the value drawn before the press
  window_.mouseUp(screen(109, 11));
  // The positions 59, 209 and 109 give 0.25, 1 and 0.5. The last equals the value in the spec, so
  // it is written only because each move is compared with the value written last, not with the one
  // first drawn.
  EXPECT_EQ(writes_, (std::vector<double>{0.25, 1, 0.5}));
  EXPECT_EQ(ended_, 1);
}

TEST_F(ControlsTest, ADisabledSliderTakesNoInput) {
  show(slider(true));
  window_.click(screen(159, 11), true);
  EXPECT_TRUE(writes_.empty());
  EXPECT_EQ(ended_, 0);
}

TEST_F(ControlsTest, TheSliderTellsRunnersWhereItsValuesLie) {
  show(slider());
  const auto found = window_.findAccessible("Level");
  ASSERT_TRUE(found);
  ASSERT_TRUE(found->track);
  const base::Point p = found->track->pointFor(0.75, found->screenFrame);
  EXPECT_DOUBLE_EQ(p.x, 159);
  // The point is already in screen coordinates, so it goes to the window without screen().
  // Clicking it must write the same 0.75 it was asked for, which ties the reported track to the
  // slider's own mapping.
  window_.click(p, true);
  EXPECT_EQ(writes_, std::vector<double>{0.75});
}

TEST_F(ControlsTest, AToggleFlipsOnAClickAnywhereOnIt) {
  int toggles = 0;
  show(Toggle({.isOn = false, .toggle = [&] { ++toggles; }, .label = "Wi-Fi"}).frame(200, 22),
       {200, 22});
  const auto found = window_.findAccessible("Wi-Fi");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->traits.isToggle);
  window_.click(screen(100, 11), true);  // the empty middle
  EXPECT_EQ(toggles, 1);
}

TEST_F(ControlsTest, AGestureWithADistanceStartsOnlyOnceThePointerHasGoneThatFar) {
  std::vector<double> xs;
  int ends = 0;
  show(gesture(ColorView(Color::gray()).frame(100, 20),
               {.minimumDistance = 10,
                .onChanged = [&](const DragGesture::Value& v) { xs.push_back(v.location.x); },
                .onEnded = [&](const DragGesture::Value&) { ++ends; }}),
       {100, 20});
  window_.mouseDown(screen(10, 10), MouseButton::left, true);
  window_.mouseDragged(screen(15, 10));
  window_.mouseDragged(screen(25, 10));
  window_.mouseUp(screen(25, 10));
  // From the press at 10, the move to 15 covers 5 points and is dropped for good; the move to 25
  // covers 15, passes the 10 needed and reports the pointer's real place, with no distance taken
  // off.
  EXPECT_EQ(xs, std::vector<double>{25});
  EXPECT_EQ(ends, 1);
  window_.click(screen(50, 10), true);  // a click never started: no end
  EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace ui
