// The keep-awake model on a scripted desk: a scenario's power source and
// sudoers grant, the timeline's power changes, and the dump's assertions.

#include <regex>

#include "tools/keep_awake_fixture.h"
#include "tools/keep_awake_view.h"

namespace strandle {
namespace {

// Fixture for a desk that starts on battery at 40 percent, drops to 20 at 10 s and goes to mains
// at 30 s. The last entry gives no charge, so the 20 carries over.
class KeepAwakeScenarioTest : public KeepAwakeFixture {
 protected:
  KeepAwakeScenarioTest()
      : KeepAwakeFixture(R"({
          "power": {"battery": true, "charge": 40},
          "sudoersGrant": true,
          "timeline": [{"at": 10, "do": "setPower", "charge": 20},
                       {"at": 30, "do": "setPower", "battery": false}]})") {
    // Queued before the test body runs, so the power changes fire as the test advances the virtual
    // clock.
    mac_.scheduleTimeline();
  }
};

// Ticks come every 4 s from the first mode's start at 0, so the drop at 10 s goes unnoticed by the
// tick at 8 and is acted on at 12.
TEST_F(KeepAwakeScenarioTest, TheLidModeEndsAtTheFirstTickAfterTheChargeFallsToTheFloor) {
  KeepAwake& k = start();
  EXPECT_EQ(k.batteryLevel(), 40);
  k.startLid(0);
  k.startIdle(0);
  // Both modes are on, yet one assertion is listed: it belongs to the idle mode, as the lid mode
  // holds none.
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
  // Long enough for several ticks to look at the charge, which still equals the floor.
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
  // Each message is matched as a substring, so the wording around the field's path may change
  // freely.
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
  // With no sudoersGrant key in the scenario, the grant is absent too, which the last check relies
  // on.
  sim::SimulatedMac mac(sim::Scenario::parse(R"({"power": {"internalBattery": false}})"));
  // Declared after the Mac and before the model: destruction runs in reverse, so the model goes
  // while the platform is still installed.
  platform::ScopedPlatform installed(mac);
  KeepAwake k;
  EXPECT_FALSE(k.batteryLevel());
  EXPECT_FALSE(KeepAwake::hasSudoersGrant());
}

TEST(KeepAwakeScenarioFields, TheEndTimeIsWrittenInTheLocaleTheDeskNames) {
  // Whatever the host's LANG, the Mac's locale decides; without one, en_US.
  struct Case {
    const char* system;
    const char* pattern;
  };
  for (const Case& c : {Case{R"({})", R"(On until \d{1,2}:\d{2}\D+[AP]M)"},
                        Case{R"({"locale": "en_US"})", R"(On until \d{1,2}:\d{2}\D+[AP]M)"},
                        Case{R"({"locale": "de_DE"})", R"(On until \d{2}:\d{2})"},
                        Case{R"({"locale": "fr-FR"})", R"(On until \d{2}:\d{2})"}}) {
    SCOPED_TRACE(c.system);
    base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
    sim::SimulatedMac mac(sim::Scenario::parse(std::string(R"({"system": )") + c.system + "}"));
    platform::ScopedPlatform installed(mac);
    // The whole line must match, so the 24-hour patterns also reject a trailing AM or PM. In the
    // 12-hour ones, \D+ accepts whatever space the locale data puts before it.
    const std::string line =
        ModeTile::detailLine(KeepAwake::Mode::on(60, base::Date::now()), "Screen stays on");
    EXPECT_TRUE(std::regex_match(line, std::regex(c.pattern))) << line;
  }
}

TEST(KeepAwakeScenarioFields, ALocaleThatIsNoneIsRefusedWithItsKeyNamed) {
  // Each entry is raw JSON, quotes included, so 12 tests a number where a string is expected.
  for (const char* locale : {R"("xx_QQ")", R"("")", R"("en US; rm")", "12"}) {
    SCOPED_TRACE(locale);
    try {
      (void)sim::Scenario::parse(std::string(R"({"system": {"locale": )") + locale + "}}");
      ADD_FAILURE() << "accepted";
    } catch (const sim::ScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find("system.locale"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace strandle
