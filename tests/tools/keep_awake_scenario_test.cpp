// The keep-awake model on a scripted desk: a scenario's power source and
// sudoers grant, the timeline's power changes, and the dump's assertions.

#include "tools/keep_awake_fixture.h"

namespace strandle {
namespace {

class KeepAwakeScenarioTest : public KeepAwakeFixture {
 protected:
  KeepAwakeScenarioTest()
      : KeepAwakeFixture(R"({
          "power": {"battery": true, "charge": 40},
          "sudoersGrant": true,
          "timeline": [{"at": 10, "do": "setPower", "charge": 20},
                       {"at": 30, "do": "setPower", "battery": false}]})") {
    mac_.scheduleTimeline();
  }
};

TEST_F(KeepAwakeScenarioTest, TheLidModeEndsAtTheFirstTickAfterTheChargeFallsToTheFloor) {
  KeepAwake& k = start();
  EXPECT_EQ(k.batteryLevel(), 40);
  k.startLid(0);
  k.startIdle(0);
  EXPECT_EQ(mac_.dump()["powerAssertions"],
            (nlohmann::json{{{"name", "Strandle keeps the Mac awake"},
                             {"type", "PreventUserIdleDisplaySleep"}}}));
  advanceTo(11.99);
  EXPECT_TRUE(k.lid->isOn);
  advanceTo(12);
  EXPECT_FALSE(k.lid->isOn);
  EXPECT_EQ(k.batteryLevel(), 20);
  // On mains power again, at the same charge, a new lid mode stays.
  advanceTo(30);
  k.startLid(0);
  advanceTo(60);
  EXPECT_TRUE(k.lid->isOn);
  EXPECT_TRUE(mac_.timelineErrors().empty());
}

TEST(KeepAwakeScenarioFields, BadPowerFieldsAreErrorsThatNameTheirPlace) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"power": {"charge": 140}})", "power.charge"},
      {R"({"power": {"plugged": true}})", "power: unknown key \"plugged\""},
      {R"({"sudoersGrant": "yes"})", "sudoersGrant"},
      {R"({"timeline": [{"do": "setPower", "level": 3}]})", "timeline[0]: unknown key"},
  };
  for (const auto& [text, message] : cases) {
    try {
      (void)sim::Scenario::parse(text);
      ADD_FAILURE() << text;
    } catch (const sim::ScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(KeepAwakeScenarioFields, WithoutAnInternalBatteryNoSourceIsListed) {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac(sim::Scenario::parse(R"({"power": {"internalBattery": false}})"));
  platform::ScopedPlatform installed(mac);
  KeepAwake k;
  EXPECT_FALSE(k.batteryLevel());
  EXPECT_FALSE(KeepAwake::hasSudoersGrant());
}

}  // namespace
}  // namespace strandle
