// The switch clock and the Space-switch log: lines only inside a 1.5 s
// timeline, with its start and end lines, the bar sampler, and the lines of
// a Space switch on the simulated Mac.

#include "system/space_switch_log.h"

#include "base/dispatch.h"
#include "system/space_poll.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
using Kind = SwitchClock::Kind;

// Plays notes and Space switches against a virtual clock and compares the exact log lines that
// come out. A note of kind open starts a timeline on the shared switch clock, one of kind extend
// moves its end, and one of kind within only writes while it runs. Times are counted from the
// opening note, so the tests advance the scheduler by chosen steps between notes. The later tests
// start the shared log, which samples the bars at each frame and ends the timeline itself, and the
// last one lets a simulated Space change produce the lines.
constexpr const char* kStarts = "──── switch timeline starts";
constexpr const char* kEnds = "──── switch timeline ends";

class SpaceSwitchLogTest : public SystemTest {
 protected:
  std::vector<std::string> switchLines() const { return lines("SpaceSwitch"); }
};

// With no timeline open, extend must not start one: neither note leaves a line, not even a start
// or end line.
TEST_F(SpaceSwitchLogTest, ExtendAndWithinWriteNothingWithoutATimeline) {
  SpaceSwitchLog::note("bar", "extend", Kind::extend);
  SpaceSwitchLog::note("windows", "within", Kind::within);
  scheduler_.advanceBy(2s);
  EXPECT_TRUE(switchLines().empty());
  EXPECT_FALSE(SwitchClock::shared().timeline());
}

TEST_F(SpaceSwitchLogTest, ATimelineOpensExtendsAndCloses) {
  const double start = base::uptime().count();
  SpaceSwitchLog::note("spaces", "opened", Kind::open);
  scheduler_.advanceBy(1s);
  SpaceSwitchLog::note("bar", "extended", Kind::extend);
  scheduler_.advanceBy(1s);
  SpaceSwitchLog::note("windows", "inside", Kind::within);
  // Opened at 0 s the end lay at 1.5 s; the extend at 1 s moved it to 1 + 1.5 = 2.5 s, and the
  // within at 2 s left it there.
  EXPECT_DOUBLE_EQ(SwitchClock::shared().timeline()->end, start + 2.5);
  scheduler_.advanceBy(0.5s);
  // Exactly 2.5 s after the opening, and the end itself no longer counts as inside, so "after"
  // must not appear below.
  SpaceSwitchLog::note("windows", "after", Kind::within);
  const std::vector<std::string> expected{kStarts, "+0ms spaces: opened", "+1000ms bar: extended",
                                          "+2000ms windows: inside", kEnds};
  EXPECT_EQ(switchLines(), expected);
}

TEST_F(SpaceSwitchLogTest, MillisecondsRoundHalvesUpAndAnOpenAtTheEndOpensANewTimeline) {
  SpaceSwitchLog::note("a", "first", Kind::open);
  // 1.0625 and 0.4375 are exact binary fractions that add up to exactly 1.5; the first makes
  // 1062.5 ms, which must round to 1063.
  scheduler_.advanceBy(1.0625s);
  SpaceSwitchLog::note("a", "second", Kind::within);
  scheduler_.advanceBy(0.4375s);  // exactly the end
  SpaceSwitchLog::note("a", "third", Kind::open);
  const auto all = switchLines();
  // Index 0 is the start line and 1 the first note.
  EXPECT_EQ(all[2], "+1063ms a: second");
  // The first timeline's end line, then a new one that starts at 0 ms.
  const std::vector<std::string> tail(all.end() - 3, all.end());
  EXPECT_EQ(tail, (std::vector<std::string>{kEnds, kStarts, "+0ms a: third"}));
}

TEST_F(SpaceSwitchLogTest, TheSamplerWritesChangedBarsOnlyAndFrameGaps) {
  std::vector<std::vector<SpaceSwitchLog::BarState>> frames{
      {{1, 0, 1, true, true}},
      {{1, 0, 1, true, true}},
      {{1, 38.45, 0.8f, true, true}},
      {{1, 0, 1, true, true}},
  };
  std::size_t frame = 0;
  SpaceSwitchLog::shared().start([&] {
    // Once the list is used up the last state repeats, so further frames show no change and add no
    // bar line.
    auto states = frames[std::min(frame, frames.size() - 1)];
    ++frame;
    return states;
  });
  // Taken after start, so the line that start writes stays out of the comparison.
  const auto from = logSize();
  SpaceSwitchLog::note("spaces", "go", Kind::open);
  // Main-thread work right after the sampler starts holds the frames back.
  base::DispatchQueue::main().async(
      [this] { scheduler_.blockCurrentUntil([] { return false; }, scheduler_.now() + 0.1207s); });
  scheduler_.advanceBy(0.2s);
  std::vector<std::string> bars, busy;
  for (const auto& line : lines("SpaceSwitch", from)) {
    // Cuts off the time in front, which depends on the frame the sample fell in.
    if (line.find(" bar: ") != std::string::npos) bars.push_back(line.substr(line.find("bar: ")));
    if (line.find(" main: ") != std::string::npos) busy.push_back(line.substr(line.find("main: ")));
  }
  // Four states give three lines because the second equals the first. Distances are written to one
  // decimal, opacities to two.
  EXPECT_EQ(bars, (std::vector<std::string>{
                      "bar: display 1 drawn 0.0 pt down, opacity 1.00, on screen, wanted",
                      "bar: display 1 drawn 38.5 pt down, opacity 0.80, on screen, wanted",
                      "bar: display 1 drawn 0.0 pt down, opacity 1.00, on screen, wanted"}));
  EXPECT_EQ(busy, std::vector<std::string>{"main: busy for 120 ms"});
}

TEST_F(SpaceSwitchLogTest, TheSamplerStopsWithTheEndLineAtTheFirstFrameAfterTheTimeline) {
  SpaceSwitchLog::note("spaces", "go", Kind::open);
  scheduler_.advanceBy(0.1s);
  EXPECT_TRUE(SpaceSwitchLog::shared().isSampling());
  // 0.1 s + 1.4 s reaches the end at 1.5 s; the extra 1/120 s lets one more frame come, and that
  // frame writes the end line.
  scheduler_.advanceBy(1.4s + 1s / 120.0);
  EXPECT_FALSE(SpaceSwitchLog::shared().isSampling());
  EXPECT_EQ(switchLines().back(), kEnds);
  scheduler_.advanceBy(1s);
  EXPECT_EQ(switchLines().back(), kEnds);
}

TEST_F(SpaceSwitchLogTest, StartsOnceAndDescribesTheScreens) {
  // An empty bar source is accepted, and the second start must add no line.
  SpaceSwitchLog::shared().start({});
  SpaceSwitchLog::shared().start({});
  const auto all = switchLines();
  ASSERT_EQ(all.size(), 1u);
  // rfind from position 0 matches only at the front, so this checks the beginning and leaves the
  // Dock strip's size open.
  EXPECT_EQ(all[0].rfind("started; display 1 1512×982 at (0, 0), Dock strip ", 0), 0u) << all[0];
  EXPECT_EQ(all[0].substr(all[0].size() - 3), " pt");
}

TEST_F(SpaceSwitchLogTest, AnActivationWithoutAnAppWritesAQuestionMark) {
  SpaceSwitchLog::note("spaces", "go", Kind::open);
  // A null app must be survived: the name becomes "?" and the number 0.
  SpaceSwitchLog::shared().appActivated({platform::wsnote::kDidActivateApplication, nullptr});
  EXPECT_EQ(switchLines().back(), "+0ms front app: ? (0)");
}

class SpaceSwitchOnTwoSpacesTest : public SystemTest {
 protected:
  const char* desk() const override {
    return R"({"displays": [{"id": 1, "spaces": [{"id": 1}, {"id": 2}], "current": 1}]})";
  }
};

TEST_F(SpaceSwitchOnTwoSpacesTest, ASpaceSwitchIsFollowedFromTheNoticeAndThePoll) {
  SpaceSwitchLog::shared().start({});
  scheduler_.advanceBy(0.1s);
  // Marks the log after startup has settled, so only lines of the switch are compared.
  const auto from = logSize();
  mac_->switchToSpace(2);
  scheduler_.advanceBy(0.1s);
  // The notice itself opens the timeline, hence the start line first and +0ms on it. The star
  // marks the current Space.
  const std::vector<std::string> expected{
      kStarts,
      "+0ms spaces: macOS posted the Space change",
      "+0ms spaces: after the Space change: display 1 [D1 #1, D2 #2*]",
      // The poll's next tick, at most 50 ms after the change.
      "+50ms spaces: Space of the display in use 1 → 2; display 1 [D1 #1, D2 #2*]",
  };
  EXPECT_EQ(lines("SpaceSwitch", from), expected);
}

}  // namespace
}  // namespace strandle
