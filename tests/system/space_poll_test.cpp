// The Space poll: a change of the active Space is written within one tick,
// opens a timeline and speeds the poll up; its description of the Spaces.

#include "system/space_poll.h"

#include "platform/private_functions.h"
#include "platform/spaces.h"
#include "system/space_switch_log.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Display 1 starts on desktop 1, with a full-screen Space between its two desktops, so the text
// must number desktops apart from list positions.
constexpr const char* kSpacePollDesk = R"({
  "displays": [
    {"id": 1, "frame": [0, 0, 1512, 982],
     "spaces": [{"id": 1}, {"id": 3, "fullScreen": "com.example.Editor"}, {"id": 2}],
     "current": 1},
    {"id": 2, "frame": [1512, 0, 1920, 1080], "spaces": [{"id": 5}], "current": 5}
  ],
  "apps": [{"bundle": "com.example.Editor", "name": "Editor",
            "windows": [{"title": "Big", "space": 3}]}]
})";

// The poll is reached through shared(), and the tests judge it by its log lines, its timer and
// isFast().
class SpacePollTest : public SystemTest {
 protected:
  const char* desk() const override { return kSpacePollDesk; }
  // Other writers use the same "SpaceSwitch" category, so only lines with " spaces: " are kept.
  // Passing an earlier logSize() as `from` leaves out older lines.
  std::vector<std::string> spaceLines(std::size_t from = 0) const {
    std::vector<std::string> out;
    for (auto& line : lines("SpaceSwitch", from))
      if (line.find(" spaces: ") != std::string::npos) out.push_back(line);
    return out;
  }
};

// D counts desktops only, # gives the Space id and * marks the current one. Space 2 is therefore
// D2 although it is third in the list.
TEST_F(SpacePollTest, DescribesDesktopsAndFullScreenSpacesPerDisplay) {
  EXPECT_EQ(SpacePoll::spacesDescription(),
            "display 1 [D1 #1*, FS Editor #3, D2 #2]; display 2 [D1 #5*]");
}

TEST_F(SpacePollTest, AChangeIsWrittenWithinOneTickAndSpeedsThePollUp) {
  auto& poll = SpacePoll::shared();
  poll.start();
  // Time passes without a change first, which shows that the poll stays slow when nothing happens.
  scheduler_.advanceBy(0.2s);
  EXPECT_FALSE(poll.isFast());
  EXPECT_EQ(poll.timer()->interval(), SpacePoll::kSlowInterval);
  const auto from = logSize();
  mac_->switchToSpace(2);
  scheduler_.advanceBy(0.05s);
  // The +0ms shows that the change itself opened the timeline. The star has moved from #1 to #2,
  // so the description was read after the switch.
  EXPECT_EQ(spaceLines(from),
            std::vector<std::string>{"+0ms spaces: Space of the display in use 1 → 2; display 1 "
                                     "[D1 #1, FS Editor #3, D2 #2*]; display 2 [D1 #5*]"});
  EXPECT_TRUE(poll.isFast());
  EXPECT_EQ(poll.timer()->interval(), SpacePoll::kFastInterval);
  EXPECT_EQ(poll.timer()->leeway(), SpacePoll::kFastLeeway);
  // Back to the slow rate once the timeline has closed.
  scheduler_.advanceBy(1.6s);
  // Nobody calls the poll here: it drops back by itself on a later tick, and the leeway returns
  // together with the interval.
  EXPECT_FALSE(poll.isFast());
  EXPECT_EQ(poll.timer()->leeway(), SpacePoll::kSlowLeeway);
}

// The same report is made twice. The first finds no open timeline and is dropped; the second
// follows a note that opens one, so exactly one line is written.
TEST_F(SpacePollTest, AReportOutsideATimelineWritesNothing) {
  SpacePoll::shared().report("after the Space change");
  scheduler_.advanceBy(0.1s);
  EXPECT_TRUE(spaceLines().empty());
  SpaceSwitchLog::note("slide", "go", SwitchClock::Kind::open);
  SpacePoll::shared().report("after the Space change");
  scheduler_.advanceBy(0.1s);
  EXPECT_EQ(spaceLines().size(), 1u);
}

// Without the active Space the poll cannot notice the switch to Space 2, so it opens no timeline
// itself. It must still tick, because a timeline opened elsewhere has to speed it up.
TEST_F(SpacePollTest, WithoutTheActiveSpaceNothingIsWrittenButTheRateFollowsTimelines) {
  mac_->removePrivateFunction("CGSGetActiveSpace");
  auto& poll = SpacePoll::shared();
  poll.start();
  mac_->switchToSpace(2);
  scheduler_.advanceBy(0.2s);
  EXPECT_TRUE(spaceLines().empty());
  SpaceSwitchLog::note("slide", "go", SwitchClock::Kind::open);
  scheduler_.advanceBy(0.06s);
  EXPECT_TRUE(poll.isFast());
}

// A list with a member of another shape counts as no list: no display
// entries at all, or no Spaces for the entry.
TEST_F(SpacePollTest, AListWithAMemberOfAnotherShapeDescribesNothing) {
  using platform::PlistArray;
  using platform::PlistDict;
  using platform::PlistValue;
  // One valid desktop serves as the base of all the cases, so the member of another shape is the
  // only difference between them.
  const PlistDict desktop{{"id64", std::int64_t{7}}, {"type", 0}};
  const PlistDict entry{
      {"Display Identifier", "Main"}, {"Spaces", PlistArray{desktop}}, {"Current Space", desktop}};
  PlistDict junkSpaces = entry;
  junkSpaces["Spaces"] = PlistArray{desktop, PlistValue(5)};
  // Junk among the entries empties the whole text, while junk inside one entry's Spaces empties
  // only its brackets and keeps the display's name.
  const struct {
    PlistArray description;
    std::string text;
  } cases[] = {
      {PlistArray{entry}, "every display [D1 #7*]"},
      {PlistArray{entry, PlistValue("junk")}, ""},
      {PlistArray{junkSpaces}, "every display []"},
  };
  PlistArray description;
  // Captured by reference, so one provided function answers every case: the loop changes
  // `description` before each call.
  provide(platform::sym::CGSCopyManagedDisplaySpaces,
          [&](platform::CGSConnectionID) { return std::optional<PlistValue>(description); });
  for (const auto& c : cases) {
    description = c.description;
    EXPECT_EQ(SpacePoll::spacesDescription(), c.text);
  }
}

// Covers the three ways an entry can be labelled: "Main" becomes "every display", an identifier of
// no known display is written as it stands, and a missing one becomes "?".
TEST_F(SpacePollTest, IdentifiersAreNamedAsTheyCome) {
  using platform::PlistDict;
  const auto space = [](std::int64_t id, int type) {
    return PlistDict{{"id64", id}, {"type", type}};
  };
  provide(platform::sym::CGSCopyManagedDisplaySpaces, [&](platform::CGSConnectionID) {
    return std::optional<platform::PlistValue>(
        platform::PlistArray{PlistDict{{"Display Identifier", "Main"},
                                       {"Spaces", platform::PlistArray{space(7, 0)}},
                                       {"Current Space", space(7, 0)}},
                             PlistDict{{"Display Identifier", "SOMETHING-ELSE"},
                                       {"Spaces", platform::PlistArray{space(8, 4), space(9, 0)}},
                                       {"Current Space", space(9, 0)}},
                             PlistDict{{"Spaces", platform::PlistArray{}}}});
  });
  // Space 8 has type 4 but names no owner, hence "FS pid 0". It takes no desktop number, so Space
  // 9 after it is D1.
  EXPECT_EQ(SpacePoll::spacesDescription(),
            "every display [D1 #7*]; SOMETHING-ELSE [FS pid 0 #8, D1 #9*]; ? []");
}

}  // namespace
}  // namespace strandle
