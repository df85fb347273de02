// Tasks that hold their owner strongly: the tips' delay and a flight's
// landing. The owner's last outside reference goes while the task waits;
// the owner stays until the task has done its work, and then goes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "flights/icon_bouncer.h"
#include "panelkit/tip_controller.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "program_fixture.h"

namespace strandle {
namespace {

class TaskHoldsTest : public ProgramTest {
 protected:
  void SetUp() override { boot("{}"); }
};

TEST_F(TaskHoldsTest, ATaskThatHoldsItsOwnerStrongKeepsItUntilItsEffectHappened) {
  const auto tipsShown = [] {
    return platform::UserDefaults::standard().integer("tipsShown").value_or(0);
  };
  const platform::Icon icon{0xFF3366CC, "/Applications/Mail.app", nullptr};
  std::weak_ptr<FlightPanel> landed;
  const struct {
    const char* name;
    // Makes the owner as the program does, starts its task and runs up to
    // the task's wait; gives the owner.
    std::function<std::shared_ptr<void>()> start;
    // How long the task still waits.
    double wait;
    // The task's work, seen once it is done.
    std::function<bool()> happened;
  } rows[] = {
      {"TipControllerDelay",
       [&] {
         auto tips = TipController::make();
         tips->pointerEntered(BarTip::pinnedApps, {400, 8, 48, 48});
         return std::static_pointer_cast<void>(tips);
       },
       TipController::kDelay + 0.01,
       [&, before = tipsShown()] { return tipsShown() == before + 1; }},
      {"IconBouncerLanding",
       [&] {
         auto bouncer = std::make_shared<IconBouncer>();
         bouncer->fly("pinned:mail", icon, {0, 0, 48, 48}, {200, 0, 48, 48});
         advance(0.51);  // landed: the panel is handed back 0.05 s later
         EXPECT_TRUE(bouncer->airborne->empty());
         EXPECT_EQ(bouncer->flights.size(), 1u);
         landed = bouncer->flights.at("pinned:mail");
         return std::static_pointer_cast<void>(bouncer);
       },
       // The flight's entry removed: its panel is gone with it.
       IconBouncer::kHandBack + 0.01, [&] { return landed.expired(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::shared_ptr<void> owner = row.start();
    const std::weak_ptr<void> watched = owner;
    owner.reset();  // the last reference outside the task
    EXPECT_FALSE(watched.expired());
    advance(row.wait);
    EXPECT_TRUE(row.happened());
    EXPECT_TRUE(watched.expired());
  }
}

}  // namespace
}  // namespace strandle
