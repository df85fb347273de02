// The Space-swipe tap: trackpad swipes of the simulated Mac reach the handler
// on the main thread with their phase, progress and speed, picked out of the
// event stream on the thread "SpaceSwipe tap".

#include "system/space_swipe.h"
#include "base/scheduler.h"
#include "sim/services.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
using Phase = SpaceSwipeEvent::Phase;

// Swipes come in two ways: mac_->swipe() plays a whole gesture, while gesture() with postToTaps()
// sends single raw events, including ones that must be dropped.
class SpaceSwipeTest : public SystemTest {
 protected:
  const char* desk() const override {
    return R"({"displays": [{"id": 1, "spaces": [{"id": 1}, {"id": 2}], "current": 1}]})";
  }
  // The base SetUp must run first, since it prepares the Mac and the clock that the tap needs. The
  // short advance afterwards lets the tap get going before a test posts events.
  void SetUp() override {
    SystemTest::SetUp();
    SpaceSwipe::start([this](const SpaceSwipeEvent& e) {
      samples.push_back(e);
      onMain.push_back(base::Scheduler::current().isMainThread());
    });
    scheduler_.advanceBy(0.01s);
  }
  sim::SimEvents& events() { return static_cast<sim::SimEvents&>(mac_->events()); }
  // The defaults for `kind` and `stage` are the values that pass the filter, so a test changes one
  // of them to have an event dropped. Phases 1, 2, 4 and 8 stand for began, changed, ended and
  // cancelled.
  static platform::TapEvent gesture(std::int64_t phase, double progress, double velocity = 0,
                                    std::int64_t kind = 23, std::int64_t stage = 1) {
    platform::TapEvent e;
    e.type = 30;
    e.integerFields = {{110, kind}, {123, stage}, {132, phase}};
    e.doubleFields = {{124, progress}, {129, velocity}};
    return e;
  }
  std::vector<Phase> phases() const {
    std::vector<Phase> out;
    for (const auto& s : samples) out.push_back(s.phase);
    return out;
  }

  std::vector<SpaceSwipeEvent> samples;
  // Filled in step with `samples`, one value per event: whether the handler ran on the main
  // thread.
  std::vector<bool> onMain;
};

TEST_F(SpaceSwipeTest, ASwipeReachesTheMainThreadInOrder) {
  ASSERT_TRUE(SpaceSwipe::hasTap());
  sim::SimulatedMac::Swipe swipe;
  swipe.progress = 0.9;
  swipe.velocity = 3.2;
  mac_->swipe(swipe);
  scheduler_.advanceBy(0.5s);

  // Fewer than three samples would leave the loop below with no changed event to check.
  ASSERT_GE(samples.size(), 3u);
  EXPECT_EQ(samples.front().phase, Phase::began);
  EXPECT_TRUE(samples.front().spaces);
  EXPECT_EQ(samples.back().phase, Phase::ended);
  EXPECT_DOUBLE_EQ(samples.back().progress, 0.9);
  EXPECT_DOUBLE_EQ(samples.back().velocity, 3.2);
  // Skips the first and last samples, which are the began and ended ones checked above.
  for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
    EXPECT_EQ(samples[i].phase, Phase::changed);
    // `spaces` is set on the began event but not on the changed ones that follow it.
    EXPECT_FALSE(samples[i].spaces);
    EXPECT_EQ(samples[i].velocity, 0);
    EXPECT_GE(samples[i].progress, samples[i - 1].progress);
  }
  for (bool main : onMain) EXPECT_TRUE(main);

  const auto log = lines("SpaceSwitch");
  EXPECT_NE(std::find(log.begin(), log.end(), "+0ms swipe: began progress 0.0000"), log.end());
  // Only the end of the line is compared, because the time in front of it depends on how long the
  // swipe took.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.ends_with("swipe: ended progress 0.9000, 3.20 per second");
  }));
  // The swipe carried far enough: the display slides to the next Space.
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(mac_->displays().front().current, 2u);
}

// Direction -1 with progress 0.3 arrives as -0.3. The speed of 2 is reported as 0 because the
// swipe was cancelled, and the display stays on Space 1.
TEST_F(SpaceSwipeTest, ALeftSwipeHasNegativeProgressAndACancelCarriesNoSpeed) {
  sim::SimulatedMac::Swipe swipe;
  swipe.direction = -1;
  swipe.progress = 0.3;
  swipe.velocity = 2;
  swipe.cancelled = true;
  mac_->swipe(swipe);
  scheduler_.advanceBy(1s);
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples.back().phase, Phase::cancelled);
  EXPECT_DOUBLE_EQ(samples.back().progress, -0.3);
  EXPECT_EQ(samples.back().velocity, 0);
  EXPECT_EQ(mac_->displays().front().current, 1u);
}

TEST_F(SpaceSwipeTest, OnlySpaceSwipeGesturesAfterABeganPass) {
  struct Case {
    platform::TapEvent event;
    const char* what;
  };
  // Each event fails for one reason of its own: no began before it, another stage, another
  // gesture, or a phase that is not handled.
  const Case dropped[] = {
      {gesture(2, 0.1), "changed without began"},
      {gesture(4, 0.1, 5), "ended without began"},
      {gesture(8, 0.1), "cancelled without began"},
      {gesture(1, 0, 0, 23, 2), "another stage"},
      {gesture(1, 0, 0, 22), "another gesture"},
      {gesture(3, 0.1), "phase 3"},
      {gesture(16, 0.1), "phase 16"},
      {gesture(0, 0.1), "phase 0"},
  };
  for (const Case& c : dropped) {
    events().postToTaps(c.event);
    scheduler_.advanceBy(0.01s);
    EXPECT_TRUE(samples.empty()) << c.what;
  }
  // Dropped events must not reach the log either, so no timeline is opened for them.
  EXPECT_TRUE(lines("SpaceSwitch").empty());

  events().postToTaps(gesture(1, 0));
  events().postToTaps(gesture(2, 0.2, 9));
  events().postToTaps(gesture(4, 0.6, 1.5));
  // The ended event closed the swipe, so this one again counts as changed without began, and three
  // phases remain.
  events().postToTaps(gesture(2, 0.7));  // after the end
  scheduler_.advanceBy(0.01s);
  EXPECT_EQ(phases(), (std::vector<Phase>{Phase::began, Phase::changed, Phase::ended}));
  // The raw event carried a speed of 9, but speed is passed on only with the ended event.
  EXPECT_EQ(samples[1].velocity, 0);
  EXPECT_EQ(samples[2].velocity, 1.5);
}

// Start was already called in SetUp. The second handler is ignored, and the one sample shows that
// the event was not delivered twice.
TEST_F(SpaceSwipeTest, ASecondStartKeepsTheFirstHandler) {
  bool second = false;
  SpaceSwipe::start([&](const SpaceSwipeEvent&) { second = true; });
  scheduler_.advanceBy(0.01s);
  events().postToTaps(gesture(1, 0));
  scheduler_.advanceBy(0.01s);
  EXPECT_FALSE(second);
  EXPECT_EQ(samples.size(), 1u);
}

TEST_F(SpaceSwipeTest, ATapTheSystemTurnedOffIsTurnedOnAgain) {
  mac_->disableEventTaps(platform::eventtap::kDisabledByTimeout);
  // Posted before the clock moves, while the tap is still off. It is dropped for good, not kept
  // for when the tap is back.
  events().postToTaps(gesture(1, 0));  // lost while off
  scheduler_.advanceBy(0.01s);
  EXPECT_TRUE(samples.empty());
  // By now the clock has moved and the tap is on again without another call to start(), still with
  // the first handler.
  events().postToTaps(gesture(1, 0));
  scheduler_.advanceBy(0.01s);
  EXPECT_EQ(samples.size(), 1u);
}

}  // namespace
}  // namespace strandle
