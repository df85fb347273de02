// The model's teardown releases its fields only: its timers go on firing,
// its notification observers and its monitor of input in other apps stay,
// and each finds no model and does nothing; only the observation of the
// running apps, held in a field, ends with it.

#include <cstdint>

#include "model_fixture.h"
#include "sim/scenario.h"
#include "sim/services.h"

namespace strandle {
namespace {

constexpr const char* kDesk = R"({
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600]}]},
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
     "running": false}
  ]})";

class TeardownTest : public ModelTest {
 protected:
  sim::SimEvents& events() { return static_cast<sim::SimEvents&>(mac().events()); }
  // The work items that run in the next `seconds`.
  std::uint64_t workIn(double seconds) {
    const std::uint64_t before = scheduler_.workRun();
    advance(base::Seconds(seconds));
    return scheduler_.workRun() - before;
  }
};

TEST_F(TeardownTest, AModelLetGoLeavesItsTimersObserversAndMonitorToFindNoModel) {
  // What the desk runs in 10 s without a model.
  boot(kDesk);
  const std::uint64_t idle = workIn(10);
  TearDown();

  boot(kDesk);
  start();
  advance(base::Seconds(0.01));  // the reads of the start are done
  auto& workspace = mac().workspace();
  const auto notes = workspace.notifications().observerCount();
  const auto screens = mac().screens().screenParametersChanged().observerCount();
  const auto running = workspace.runningApplicationsChanged().observerCount();
  const auto monitors = events().monitorCount();
  const base::WeakPtr<DockStore> model = store().weak();

  store_.reset();
  ASSERT_FALSE(model);
  EXPECT_EQ(workspace.notifications().observerCount(), notes);
  EXPECT_EQ(mac().screens().screenParametersChanged().observerCount(), screens);
  EXPECT_EQ(events().monitorCount(), monitors);
  EXPECT_EQ(workspace.runningApplicationsChanged().observerCount(), running - 1);

  // In 10 s the three timers fire 20, 40 and 5 times beside the desk's own work.
  EXPECT_GE(workIn(10), idle + 20 + 40 + 5);

  // A launch, a click in another app and a change of the screens reach no model.
  mac().perform(
      sim::TimelineAction{0, "launch", {{"do", "launch"}, {"bundle", "com.apple.mail"}}, "test"});
  platform::Event up;
  up.type = platform::EventType::leftMouseUp;
  up.locationInScreen = {400, 400};
  events().dispatch(up, false);
  mac().perform(
      sim::TimelineAction{0,
                          "connectDisplay",
                          {{"do", "connectDisplay"}, {"id", 2}, {"frame", {1512, 0, 1920, 1080}}},
                          "test"});
  advance(base::Seconds(3));
  EXPECT_FALSE(model);
}

}  // namespace
}  // namespace strandle
