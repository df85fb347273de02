// The program's own cost as the simulated kernel reports it, the I/O
// registry, and Mission Control's shortcut pressed twice during a slide.

#include "platform/events.h"
#include "platform/processes.h"
#include "platform/system_info.h"
#include "sim/services.h"
#include "sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// Without a script the figures come from the host and differ from run to run, so the footprint is
// only checked to be above zero.
TEST_F(SimTest, CPUTimeAndFootprintAreTheHostsUnlessScripted) {
  load("{}");
  auto& processes = static_cast<SimProcesses&>(mac_->processes());
  const auto own = processes.pidUsage(processes.currentPid());
  ASSERT_TRUE(own);
  EXPECT_GT(own->physFootprint, 0u);
  // Another process's footprint is not the program's to read.
  EXPECT_FALSE(processes.pidUsage(mac_->app("com.apple.finder")->pid));
  // Once scripted, the values are exact: user time is 2 s and 500000 µs, of which only the
  // microsecond part is compared, and the footprint is 7 × 1048576 = 7340032.
  processes.scriptedUsage = platform::ResourceUsage{{2, 500000}, {1, 0}};
  processes.scriptedFootprint = 7ull << 20;
  EXPECT_EQ(processes.selfUsage().userTime.microseconds, 500000);
  EXPECT_EQ(processes.pidUsage(processes.currentPid())->physFootprint, 7ull << 20);
}

TEST_F(SimTest, TheRegistryListsTheServicesOfAClass) {
  load("{}");
  auto& info = static_cast<SimSystemInfo&>(mac_->systemInfo());
  // A class with no services gives an empty list, not an empty optional, which would compare
  // unequal here.
  EXPECT_EQ(info.registryProperties("IOAccelerator", "PerformanceStatistics"),
            std::vector<std::optional<platform::PlistValue>>{});
  // The second service lacks the property. It keeps its place in the result as an empty optional,
  // so index 1 still means the second service.
  info.registry["IOAccelerator"] = {platform::PlistDict{{"PerformanceStatistics", 5}},
                                    platform::PlistDict{}};
  const auto properties = info.registryProperties("IOAccelerator", "PerformanceStatistics");
  ASSERT_TRUE(properties);
  ASSERT_EQ(properties->size(), 2u);
  EXPECT_EQ((*properties)[0], platform::PlistValue(5));
  EXPECT_FALSE((*properties)[1]);
}

TEST_F(SimTest, TwoShortcutsDuringOneSlideMoveTwoSpaces) {
  load(R"({"displays": [{"id": 1, "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
           "pointer": [700, 500]})");
  auto& events = mac_->events();
  // No time passes between the two presses, so the second arrives while the first slide is under
  // way. It has to count from Space 2, where that slide is heading: 1 to 2 to 3. Counted from
  // Space 1, it would end on 2.
  for (int i = 0; i < 2; ++i) {
    events.post({124, true, platform::modifier::kControl}, platform::EventTapLocation::hid);
    events.post({124, false, platform::modifier::kControl}, platform::EventTapLocation::hid);
  }
  scheduler_.advanceBy(1s);
  EXPECT_EQ(mac_->displays().front().current, 3u);
}

}  // namespace
}  // namespace sim
