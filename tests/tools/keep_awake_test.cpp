// The keep-awake model on a simulated Mac: the idle mode's renewed display
// assertion, the lid mode's pmset children through sudo and the grant file,
// timed ends at the first tick at or after them, the battery floor, and what
// a restart restores from the user defaults, broken records included.

#include <nlohmann/json.hpp>

#include <cmath>

#include "tools/keep_awake_fixture.h"
#include "tools/keep_awake_view.h"

namespace strandle {
namespace {

using Mode = KeepAwake::Mode;

class KeepAwakeTest : public KeepAwakeFixture {};

TEST_F(KeepAwakeTest, IdleModeRenewsItsDisplayAssertionAtEveryTickUntilStopped) {
  KeepAwake& k = start();
  EXPECT_FALSE(k.isTicking());
  k.startIdle(0);
  EXPECT_EQ(k.idle.get(), (Mode{true, 0, now(), std::nullopt}));
  ASSERT_EQ(power().held().size(), 1u);
  EXPECT_EQ(power().held()[0].type, "PreventUserIdleDisplaySleep");
  EXPECT_EQ(held(), std::vector<std::string>{"Strandle keeps the Mac awake"});
  // Each lapses by itself 8 s after it was made, should refreshes stop.
  EXPECT_EQ(power().held()[0].lapses, scheduler_.now() + base::Seconds(8));
  const auto first = k.assertion();

  advance(3.9);
  EXPECT_EQ(k.assertion(), first);
  advance(0.1);
  EXPECT_NE(k.assertion(), first);
  advance(3600);
  EXPECT_TRUE(k.idle->isOn);
  EXPECT_EQ(power().held().size(), 1u);

  k.stopIdle();
  EXPECT_EQ(k.idle.get(), (Mode{false, 0, std::nullopt, std::nullopt}));
  EXPECT_TRUE(held().empty());
  EXPECT_FALSE(k.assertion());
  EXPECT_FALSE(k.isTicking());
  EXPECT_EQ(stored("keepAwakeIdle"), k.idle.get());
}

TEST_F(KeepAwakeTest, TimedModesEndAtTheFirstTickAtOrAfterTheirEnd) {
  struct Case {
    bool lid;
    std::int64_t minutes;
    double startAfter;  // seconds after the ticker started
  };
  // The ticker keeps its phase: a mode started between two ticks ends up
  // to 4 s after its end date.
  for (const Case c : {Case{false, 15, 0}, Case{true, 60, 0}, Case{false, 1, 1.5}}) {
    SCOPED_TRACE(testing::Message() << (c.lid ? "lid " : "idle ") << c.minutes);
    KeepAwake& k = start();
    k.startIdle(0);  // starts the ticker
    advance(c.startAfter);
    const base::Date begin = now();
    if (c.lid)
      k.startLid(c.minutes);
    else
      k.startIdle(c.minutes);
    const auto& mode = c.lid ? k.lid : k.idle;
    ASSERT_EQ(mode->endDate, begin.adding(base::Seconds(c.minutes * 60.0)));

    const double end = c.startAfter + c.minutes * 60.0;
    const double tick = 4.0 * std::ceil(end / 4.0);
    advance(tick - c.startAfter - 0.01);
    EXPECT_TRUE(mode->isOn);
    advance(0.01);
    EXPECT_FALSE(mode->isOn);
    EXPECT_EQ(mode.get(), (Mode{false, c.minutes, std::nullopt, std::nullopt}));
    EXPECT_EQ(stored(c.lid ? "keepAwakeLid" : "keepAwakeIdle"), mode.get());
    if (c.lid) {
      advance(0.1);
      EXPECT_EQ(pmsetRuns(), (std::vector<std::string>{"1", "0"}));
      k.stopIdle();
    } else {
      EXPECT_TRUE(held().empty());
    }
    EXPECT_FALSE(k.isTicking());
    model_.reset();
  }
}

TEST_F(KeepAwakeTest, StartingIdleAgainCountsTheNewLengthFromNow) {
  KeepAwake& k = start();
  k.startIdle(15);
  advance(100);
  k.startIdle(30);
  EXPECT_EQ(k.idle.get(), (Mode{true, 30, now(), now().adding(base::Seconds(1800))}));
  EXPECT_EQ(defaults().integer("keepAwakeIdleMinutes"), 30);
  EXPECT_EQ(held().size(), 1u);
  advance(15 * 60);
  EXPECT_TRUE(k.idle->isOn);
}

// A stored length may be any integer; the end it gives is still in the future
// and still a date that shows.
TEST_F(KeepAwakeTest, AHugeStoredLengthEndsAtTheLatestDateThereIs) {
  for (const std::int64_t minutes :
       {std::int64_t{9'223'372'036'854'775'807}, std::int64_t{153'722'867'280'912'930},
        std::int64_t{1} << 40}) {
    model_.reset();
    defaults().remove("keepAwakeIdle");
    defaults().set("keepAwakeIdleMinutes", minutes);
    KeepAwake& k = start();
    ASSERT_EQ(k.idle->minutes, minutes);
    k.startIdle(k.idle->minutes);
    ASSERT_TRUE(k.idle->endDate);
    EXPECT_EQ(*k.idle->endDate, KeepAwake::kLatestEnd) << minutes;
    EXPECT_EQ(defaults().integer("keepAwakeIdleMinutes"), minutes);
    advance(3600);
    EXPECT_TRUE(k.idle->isOn) << minutes;
  }
  // Dates read back from a record may be anything at all.
  const platform::Calendar berlin("Europe/Berlin", "de_DE");
  for (const double date : {1e300, -1e300, 63113904000.0})
    EXPECT_EQ(shortTime(base::Date{date}, berlin).size(), 5u) << date;
}

TEST_F(KeepAwakeTest, TheStoredRecordIsCompactJSONWithDatesSince2001) {
  KeepAwake& k = start();
  k.startIdle(15);
  const auto data = defaults().data("keepAwakeIdle");
  ASSERT_TRUE(data);
  const std::string text(data->begin(), data->end());
  EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << text;
  const auto json = nlohmann::json::parse(text);
  const double start = now().sinceReferenceDate;
  EXPECT_EQ(json,
            (nlohmann::json{
                {"isOn", true}, {"minutes", 15}, {"startDate", start}, {"endDate", start + 900}}));
  k.stopIdle();
  EXPECT_EQ(nlohmann::json::parse(*defaults().data("keepAwakeIdle")),
            (nlohmann::json{{"isOn", false}, {"minutes", 15}}));
}

TEST_F(KeepAwakeTest, ARestartKeepsTimedModesToTheirEndAndSwitchesSleepOffAgain) {
  KeepAwake& first = start();
  first.startIdle(15);
  first.startLid(0);
  const auto idleBefore = first.idle.get();
  advanceTo(1);
  ASSERT_EQ(pmsetRuns(), std::vector<std::string>{"1"});

  // Down from 1 s to 302 s.
  model_.reset();
  EXPECT_TRUE(held().empty());
  advanceTo(302);
  KeepAwake& k = start();
  EXPECT_EQ(k.idle.get(), idleBefore);
  EXPECT_TRUE(k.lid->isOn);
  EXPECT_EQ(held(), std::vector<std::string>{"Strandle keeps the Mac awake"});
  advanceTo(303);
  EXPECT_EQ(pmsetRuns(), (std::vector<std::string>{"1", "1"}));

  // The end at 900 s falls between the new ticker's ticks (302 + 4n): 902.
  advanceTo(901.99);
  EXPECT_TRUE(k.idle->isOn);
  advanceTo(902);
  EXPECT_FALSE(k.idle->isOn);
  EXPECT_TRUE(k.lid->isOn);
}

TEST_F(KeepAwakeTest, AModeWhoseEndPassedWhileTheProgramWasDownIsOffAtStart) {
  const base::Date begin = now().adding(base::Seconds(-3600));
  defaults().set("keepAwakeIdle", Mode::on(15, begin).encoded());
  defaults().set("keepAwakeLid", Mode::on(30, begin).encoded());
  KeepAwake& k = start();
  EXPECT_EQ(k.idle.get(), (Mode{false, 15, std::nullopt, std::nullopt}));
  EXPECT_EQ(k.lid.get(), (Mode{false, 30, std::nullopt, std::nullopt}));
  EXPECT_EQ(stored("keepAwakeIdle"), k.idle.get());
  EXPECT_EQ(stored("keepAwakeLid"), k.lid.get());
  EXPECT_TRUE(held().empty());
  EXPECT_FALSE(k.isTicking());
  // The restored lid mode asked for sleep off; its end asked for it back on, later.
  advance(0.2);
  EXPECT_EQ(pmsetRuns(), (std::vector<std::string>{"1", "0"}));
}

TEST_F(KeepAwakeTest, BrokenOrMissingRecordsStartOffWithTheStoredLength) {
  auto bytes = [](const std::string& s) {
    return platform::PlistValue(platform::PlistData(s.begin(), s.end()));
  };
  const std::vector<std::pair<std::string, std::optional<platform::PlistValue>>> cases = {
      {"missing", std::nullopt},
      {"not JSON", bytes("{\"isOn\":tr")},
      {"no minutes", bytes(R"({"isOn":true})")},
      {"isOn a string", bytes(R"({"isOn":"yes","minutes":5})")},
      {"minutes a real", bytes(R"({"isOn":true,"minutes":5.5})")},
      {"a date as text", bytes(R"({"isOn":true,"minutes":5,"startDate":"today"})")},
      {"an array", bytes(R"([true,5])")},
      {"a string, not data", platform::PlistValue(R"({"isOn":true,"minutes":5})")},
      // Numbers the record's integer cannot hold, as the standard decoder
      // refuses them (one above the largest, the largest unsigned, one below
      // the smallest).
      {"minutes past the integer", bytes(R"({"isOn":true,"minutes":9223372036854775808})")},
      {"minutes the largest unsigned", bytes(R"({"isOn":true,"minutes":18446744073709551615})")},
      {"minutes below the integer", bytes(R"({"isOn":true,"minutes":-9223372036854775809})")},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    if (value)
      defaults().set("keepAwakeIdle", *value);
    else
      defaults().remove("keepAwakeIdle");
    defaults().set("keepAwakeIdleMinutes", std::int64_t{45});
    KeepAwake& k = start();
    EXPECT_EQ(k.idle.get(), (Mode{false, 45, std::nullopt, std::nullopt}));
    EXPECT_TRUE(held().empty());
    // Used as it is: nothing is written back.
    EXPECT_EQ(defaults().object("keepAwakeIdle"), value);
    EXPECT_EQ(defaults().integer("keepAwakeIdleMinutes"), 45);
    model_.reset();
  }
  // The largest integer is still a length.
  defaults().set("keepAwakeIdle", bytes(R"({"isOn":false,"minutes":9223372036854775807})"));
  EXPECT_EQ(start().idle->minutes, std::int64_t{9'223'372'036'854'775'807});
  model_.reset();
  // Other members are ignored, their order does not matter, and null dates
  // count as absent.
  defaults().set("keepAwakeIdle",
                 bytes(R"({"minutes":5,"extra":[1],"endDate":null,"isOn":false})"));
  EXPECT_EQ(start().idle.get(), (Mode{false, 5, std::nullopt, std::nullopt}));
}

TEST_F(KeepAwakeTest, WithoutTheGrantFileTheLidModeNeitherStartsNorWrites) {
  files().systemFiles.clear();
  ASSERT_FALSE(KeepAwake::hasSudoersGrant());
  KeepAwake& k = start();
  k.startLid(60);
  EXPECT_EQ(k.lid.get(), Mode{});
  EXPECT_FALSE(defaults().object("keepAwakeLid"));
  EXPECT_FALSE(defaults().object("keepAwakeLidMinutes"));
  EXPECT_FALSE(k.isTicking());
  advance(1);
  EXPECT_TRUE(mac_.processesRun().empty());
}

TEST_F(KeepAwakeTest, TheLidModeRunsPmsetThroughSudoOnceAndSwitchesSleepBackOn) {
  ASSERT_TRUE(KeepAwake::hasSudoersGrant());
  KeepAwake& k = start();
  k.startLid(60);
  EXPECT_EQ(k.lid.get(), (Mode{true, 60, now(), now().adding(base::Seconds(3600))}));
  EXPECT_EQ(defaults().integer("keepAwakeLidMinutes"), 60);
  advance(0.1);
  ASSERT_EQ(mac_.processesRun().size(), 1u);
  EXPECT_EQ(mac_.processesRun()[0].arguments,
            (std::vector<std::string>{"/usr/bin/sudo", "-n", "/usr/bin/pmset", "-a", "disablesleep",
                                      "1"}));
  EXPECT_TRUE(held().empty());  // the lid mode holds no assertion

  // Started again: new dates, no second child.
  advance(600);
  k.startLid(120);
  EXPECT_EQ(k.lid.get(), (Mode{true, 120, now(), now().adding(base::Seconds(7200))}));
  advance(0.1);
  EXPECT_EQ(pmsetRuns(), std::vector<std::string>{"1"});

  k.stopLid();
  EXPECT_EQ(k.lid.get(), (Mode{false, 120, std::nullopt, std::nullopt}));
  advance(0.1);
  EXPECT_EQ(mac_.processesRun().back().arguments,
            (std::vector<std::string>{"/usr/bin/sudo", "-n", "/usr/bin/pmset", "-a", "disablesleep",
                                      "0"}));
}

TEST_F(KeepAwakeTest, RequestsInQuickSuccessionRunInTheOrderAsked) {
  KeepAwake& k = start();
  k.startLid(0);
  k.stopLid();
  k.startLid(0);
  k.stopLid();
  advance(1);
  EXPECT_EQ(pmsetRuns(), (std::vector<std::string>{"1", "0", "1", "0"}));
}

// With pmset taking 2 s a run, each request waits for the run before it to
// finish: no two runs overlap, and the Mac's sleep setting ends as the
// request asked last left it.
class SlowPmsetTest : public KeepAwakeFixture {
 protected:
  SlowPmsetTest()
      : KeepAwakeFixture(R"({"sudoersGrant": true,
                             "childProcesses": {"/usr/bin/pmset": {"duration": 2}}})") {}
};

TEST_F(SlowPmsetTest, RequestsRunOneAtATimeAndTheLastAskedWins) {
  struct Case {
    const char* name;
    bool restoredAndEnded;  // a lid mode restored at start whose end has passed
    int switches;           // then the lid mode turned on and off alternately
    std::vector<std::string> asked;
  } cases[] = {
      {"restored, ended meanwhile", true, 0, {"1", "0"}},
      {"on, off, on, off, on", false, 5, {"1", "0", "1", "0", "1"}},
      {"on, off, on, off", false, 4, {"1", "0", "1", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = mac_.processesRun().size();
    if (c.restoredAndEnded)
      defaults().set("keepAwakeLid", Mode::on(30, now().adding(base::Seconds(-3600))).encoded());
    else
      defaults().remove("keepAwakeLid");
    KeepAwake& k = start();
    for (int i = 0; i < c.switches; ++i) {
      if (i % 2 == 0)
        k.startLid(0);
      else
        k.stopLid();
    }
    advance(1);
    EXPECT_EQ(pmsetRuns(before), std::vector<std::string>{"1"});  // the others wait
    advance(2.0 * static_cast<double>(c.asked.size()));
    EXPECT_EQ(pmsetRuns(before), c.asked);
    for (std::size_t i = before; i < mac_.processesRun().size(); ++i)
      EXPECT_FALSE(mac_.processesRun()[i].overlapped) << i - before;
    EXPECT_EQ(mac_.sleepDisabled(), c.asked.back() == "1");
    model_.reset();
  }
}

// The lid mode pressed on, off and on 0.1 s apart with pmset taking about a
// second a run: each run starts as the one before it ends, which is no
// overlap, whatever the run's length does to the sums of the clock.
TEST(PmsetRunsInTurn, ARunThatBeginsAsTheOneBeforeEndsIsNoOverlap) {
  for (const double duration : {1.1, 1.2, 1.25}) {
    SCOPED_TRACE(duration);
    base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
    sim::SimulatedMac mac(sim::Scenario::parse(
        R"({"sudoersGrant": true, "childProcesses": {"/usr/bin/pmset": {"duration": )" +
        std::to_string(duration) + "}}}"));
    platform::ScopedPlatform installed(mac);
    {
      KeepAwake k;
      k.startLid(0);
      scheduler.advanceBy(base::Seconds(0.1));
      k.stopLid();
      scheduler.advanceBy(base::Seconds(0.1));
      k.startLid(0);
      scheduler.advanceBy(base::Seconds(4 * duration));
      const auto& runs = mac.processesRun();
      ASSERT_EQ(runs.size(), 3u);
      EXPECT_EQ(runs[1].arguments.back(), "0");
      EXPECT_NEAR((runs[2].started - runs[1].exits).count(), 0, 1e-9);
      EXPECT_EQ(mac.dump()["processesOverlapping"], nlohmann::json::array());
    }
    scheduler.endProcess();
  }
}

TEST_F(KeepAwakeTest, WhenSudoRefusesTheLidModeTurnsOffAgain) {
  mac_.setChildExitStatus("/usr/bin/sudo", 1);
  for (const bool restored : {false, true}) {
    const std::size_t before = mac_.processesRun().size();
    SCOPED_TRACE(restored ? "restored at start-up" : "started by the user");
    if (restored) {
      defaults().set("keepAwakeLid", Mode::on(0, now()).encoded());
      files().systemFiles.clear();  // a restored mode does not look for the grant
    }
    KeepAwake& k = start();
    if (!restored) k.startLid(60);
    EXPECT_TRUE(k.lid->isOn);
    advance(0.2);
    EXPECT_FALSE(k.lid->isOn);
    EXPECT_FALSE(stored("keepAwakeLid")->isOn);
    EXPECT_FALSE(k.isTicking());
    EXPECT_EQ(pmsetRuns(before), (std::vector<std::string>{"1", "0"}));
    model_.reset();
  }
}

TEST_F(KeepAwakeTest, TheBatteryFloorEndsTheLidModeOnlyOnBattery) {
  struct Case {
    bool onBattery;
    std::int64_t charge;
    bool staysOn;
  };
  for (const Case c : {Case{true, 20, false}, Case{true, 21, true}, Case{false, 5, true}}) {
    SCOPED_TRACE(testing::Message() << c.onBattery << " " << c.charge);
    KeepAwake& k = start();
    ASSERT_EQ(k.batteryFloor.get(), 20);
    k.startIdle(0);
    k.startLid(0);
    power().setBattery(c.onBattery, c.charge);
    // First looked at by the next tick, not by the start.
    EXPECT_TRUE(k.lid->isOn);
    advance(4);
    EXPECT_EQ(k.lid->isOn, c.staysOn);
    EXPECT_TRUE(k.idle->isOn);  // never ended by the floor
    model_.reset();
    power().setBattery(false, 100);
  }
}

TEST_F(KeepAwakeTest, TheFloorReadsTheFirstSourceOnBattery) {
  power().sources = std::vector<platform::PlistDict>{
      {{"Power Source State", "AC Power"}, {"Current Capacity", std::int64_t{90}}},
      {{"Power Source State", "Battery Power"}, {"Current Capacity", 12.5}},  // not an integer
      {{"Power Source State", "Battery Power"}, {"Current Capacity", std::int64_t{15}}}};
  KeepAwake& k = start();
  EXPECT_EQ(k.batteryLevel(), 90);  // whatever it runs on
  k.startLid(0);
  advance(4);
  EXPECT_FALSE(k.lid->isOn);

  // Without power-source information the floor does not apply.
  using Sources = std::optional<std::vector<platform::PlistDict>>;
  for (const Sources& sources : {Sources(), Sources(std::vector<platform::PlistDict>())}) {
    power().sources = sources;
    k.startLid(0);
    advance(8);
    EXPECT_TRUE(k.lid->isOn);
    EXPECT_FALSE(k.batteryLevel());
    k.stopLid();
  }
}

TEST_F(KeepAwakeTest, TheStoredFloorIsClampedButNotWrittenBack) {
  const std::vector<std::pair<std::optional<platform::PlistValue>, std::int64_t>> cases = {
      {std::nullopt, 20},
      {platform::PlistValue(3), 5},
      {platform::PlistValue(80), 50},
      {platform::PlistValue(35), 35},
      {platform::PlistValue("30"), 20},
      {platform::PlistValue(45.0), 45},
      {platform::PlistValue(45.5), 20},
      {platform::PlistValue(1e300), 20},
      {platform::PlistValue(true), 20}};
  for (const auto& [value, floor] : cases) {
    if (value)
      defaults().set("keepAwakeBatteryFloor", *value);
    else
      defaults().remove("keepAwakeBatteryFloor");
    KeepAwake& k = start();
    EXPECT_EQ(k.batteryFloor.get(), floor);
    EXPECT_EQ(defaults().object("keepAwakeBatteryFloor"), value);
    model_.reset();
  }
  // Every assignment is written, also an unchanged one.
  KeepAwake& k = start();
  k.batteryFloor.set(20);
  EXPECT_EQ(defaults().integer("keepAwakeBatteryFloor"), 20);
}

TEST_F(KeepAwakeTest, StoppingAModeThatIsOffWritesAndRunsNothing) {
  KeepAwake& k = start();
  k.stopIdle();
  k.stopLid();
  advance(1);
  EXPECT_FALSE(defaults().object("keepAwakeIdle"));
  EXPECT_FALSE(defaults().object("keepAwakeLid"));
  EXPECT_TRUE(mac_.processesRun().empty());
}

TEST_F(KeepAwakeTest, ARefusedAssertionIsTriedAgainAtTheNextTick) {
  power().refuseAssertions = true;
  KeepAwake& k = start();
  k.startIdle(0);
  EXPECT_TRUE(k.idle->isOn);
  EXPECT_FALSE(k.assertion());
  power().refuseAssertions = false;
  advance(4);
  EXPECT_TRUE(k.assertion());
  EXPECT_EQ(held().size(), 1u);
}

TEST_F(KeepAwakeTest, AQuitWithTheLidModeOnWaitsForSleepToBeSwitchedBackOn) {
  KeepAwake& k = start();
  k.startLid(0);
  k.stopLid();
  k.startLid(0);
  // As the quit does: both modes stopped, then the queued requests awaited.
  k.stopIdle();
  k.stopLid();
  const base::Instant before = scheduler_.now();
  EXPECT_TRUE(k.finishRequests());
  // None of the earlier requests had started: the last one decides alone.
  EXPECT_EQ(pmsetRuns(), std::vector<std::string>{"0"});
  EXPECT_EQ(mac_.sleepDisabled(), false);
  EXPECT_LT(scheduler_.now() - before, base::Seconds(1));
}

// A quit while pmset runs slowly: the run under way ends, the requests
// queued behind it are dropped, and the quit's own request runs to its end
// before the quit returns, however long each run takes.
TEST(SlowPmsetQuit, TheQuitReturnsOnlyOnceSleepIsSwitchedBackOn) {
  struct Case {
    const char* name;
    bool restoredAndEnded;  // a lid mode restored at start whose end has passed
    int presses;            // the lid tile pressed on, off, on ... 0.1 s apart
    double quitAfter;       // seconds after the last press
  } cases[] = {
      {"on, then quit during its run", false, 1, 0.5},
      {"on, off, on, then quit 0.3 s later", false, 3, 0.3},
      {"on, off, on, off, on, then quit at once", false, 5, 0},
      {"a restored lid mode that ended, quit 1 s after the start", true, 0, 1},
  };
  for (const double duration : {2.0, 5.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", pmset " << duration << " s a run");
      base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
      sim::SimulatedMac mac(sim::Scenario::parse(
          R"({"sudoersGrant": true, "childProcesses": {"/usr/bin/pmset": {"duration": )" +
          std::to_string(duration) + "}}}"));
      platform::ScopedPlatform installed(mac);
      if (c.restoredAndEnded)
        platform::UserDefaults::standard().set(
            "keepAwakeLid", Mode::on(30, base::Date::now().adding(base::Seconds(-3600))).encoded());
      {
        KeepAwake k;
        for (int i = 0; i < c.presses; ++i) {
          if (i > 0) scheduler.advanceBy(base::Seconds(0.1));
          if (i % 2 == 0)
            k.startLid(0);
          else
            k.stopLid();
        }
        scheduler.advanceBy(base::Seconds(c.quitAfter));
        // As the quit does.
        k.stopIdle();
        k.stopLid();
        const base::Instant quit = scheduler.now();
        EXPECT_TRUE(k.finishRequests());
        const auto& runs = mac.processesRun();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().arguments.back(), "0");
        EXPECT_EQ(mac.sleepDisabled(), false);
        // It returned as the last run ended, the first run's end the longest it waited before.
        EXPECT_NEAR((scheduler.now() - runs.back().exits).count(), 0, 1e-9);
        EXPECT_LE((scheduler.now() - quit).count(), 2 * duration + 1e-9);
        // Only the run under way and the quit's own ran, one after the other.
        EXPECT_LE(runs.size(), 2u);
        EXPECT_EQ(mac.dump()["processesOverlapping"], nlohmann::json::array());
      }
      scheduler.endProcess();
    }
  }
}

// A pmset run that never ends holds the quit for kQuitWait; then the quit's
// request is launched beside it and waited for as long again, and the
// program may end: the child goes on by itself.
TEST(SlowPmsetQuit, ARunThatNeverEndsHoldsTheQuitForABoundedTime) {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac(sim::Scenario::parse(
      R"({"sudoersGrant": true, "childProcesses": {"/usr/bin/pmset": {"duration": 1e6}}})"));
  platform::ScopedPlatform installed(mac);
  {
    KeepAwake k;
    k.startLid(0);
    scheduler.advanceBy(base::Seconds(1));
    k.stopLid();
    k.startLid(60);
    k.stopLid();
    const base::Instant quit = scheduler.now();
    EXPECT_FALSE(k.finishRequests());
    EXPECT_EQ(scheduler.now() - quit, 2 * KeepAwake::kQuitWait);
    const auto& runs = mac.processesRun();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].arguments.back(), "0");
    EXPECT_EQ(runs[1].started, quit + KeepAwake::kQuitWait);
    // The requests dropped at the quit never run, also once the queue moves on.
    scheduler.advanceBy(base::Seconds(2e6));
    EXPECT_EQ(mac.processesRun().size(), 2u);
  }
  scheduler.endProcess();
}

TEST_F(KeepAwakeTest, WithNothingQueuedTheQuitDoesNotWait) {
  KeepAwake& k = start();
  k.startLid(0);
  k.stopLid();
  advance(1);
  const base::Instant idle = scheduler_.now();
  EXPECT_TRUE(k.finishRequests());
  EXPECT_EQ(scheduler_.now(), idle);
  EXPECT_EQ(pmsetRuns(), (std::vector<std::string>{"1", "0"}));
}

}  // namespace
}  // namespace strandle
