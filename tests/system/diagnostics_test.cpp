// The diagnostics: the start line, the minute summary in its exact form,
// and the counters each minute covers.

#include "system/diagnostics.h"

#include "base/dispatch.h"
#include "system/ax_read.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Feeds the diagnostics scripted CPU, memory, GPU and Accessibility figures, lets virtual time
// pass, and compares the logged lines. After start, a summary is written every 60 seconds;
// logMinute writes one at once, and some tests call it without start. The counters are static and
// shared, and each summary covers only what was gathered since the one before. The desk has seven
// apps with different answer times, one more than a summary lists, so both the order and the cut
// are determined.
constexpr const char* kDiagnosticsDesk = R"({
  "apps": [
    {"bundle": "com.example.A", "name": "Alpha", "responds": 0.06, "windows": [{"title": "a"}]},
    {"bundle": "com.example.B", "name": "Beta", "responds": 0.01, "windows": [{"title": "b"}]},
    {"bundle": "com.example.C", "name": "Gamma", "responds": 0.07, "windows": [{"title": "c"}]},
    {"bundle": "com.example.D", "name": "Delta", "responds": 0.03, "windows": [{"title": "d"}]},
    {"bundle": "com.example.E", "name": "Epsilon", "responds": 0.05, "windows": [{"title": "e"}]},
    {"bundle": "com.example.F", "name": "Zeta", "responds": 0.02, "windows": [{"title": "f"}]},
    {"bundle": "com.example.G", "name": "Eta", "responds": 0.04, "windows": [{"title": "g"}]}
  ]
})";

class DiagnosticsTest : public SystemTest {
 protected:
  const char* desk() const override { return kDiagnosticsDesk; }
  // Fixed usage and footprint make the summary text exact: 48 shifted left by 20 is 50331648
  // bytes, printed as 48 MB. CPU time starts at zero, so a later setCPU value is also the
  // difference the summary sees.
  void SetUp() override {
    SystemTest::SetUp();
    processes().scriptedUsage = platform::ResourceUsage{{0, 0}, {0, 0}};
    processes().scriptedFootprint = 48ull << 20;
  }
  // Splits the time into whole seconds and microseconds, adding 0.5 before the cast so that a
  // fraction just below its decimal value is not cut down: 0.6 becomes 0 s and 600000 µs.
  void setCPU(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds);
    processes().scriptedUsage = platform::ResourceUsage{
        {whole, static_cast<std::int32_t>((seconds - static_cast<double>(whole)) * 1e6 + 0.5)},
        {0, 0}};
  }
  // One title read of the application element, which takes the app's whole answer time from the
  // desk, 60 ms for Alpha.
  void read(const std::string& bundle) {
    auto& ax = platform::Platform::current().accessibility();
    axStringAttribute(platform::ax::kTitle, ax.createApplication(pidOf(bundle)));
  }
  // Replaces the accelerator entry instead of adding to it; with nullopt the list stays empty, as
  // on a Mac without one.
  void setGPU(std::optional<int> utilization) {
    auto& registry = systemInfo().registry["IOAccelerator"];
    registry.clear();
    if (utilization)
      registry.push_back(platform::PlistDict{
          {"PerformanceStatistics", platform::PlistDict{{"Device Utilization %", *utilization}}}});
  }
  std::vector<std::string> minutes() {
    std::vector<std::string> out;
    for (auto& line : lines("Diagnostics"))
      if (line.rfind("minute: ", 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(DiagnosticsTest, StartWritesTheStartLineAndEveryMinuteASummary) {
  Diagnostics::start();
  EXPECT_EQ(lines("Diagnostics"), std::vector<std::string>{"Strandle 1.0 (1) started"});
  // 0.6 s of CPU time over a 60 s minute is the 1.0% expected below.
  setCPU(0.6);
  scheduler_.advanceBy(60s);
  ASSERT_EQ(minutes().size(), 1u);
  EXPECT_EQ(minutes()[0],
            "minute: CPU 1.0%, memory 48 MB, main thread busy 0 ms (longest 0 ms), 0 pointer "
            "moves, GPU unknown, front app Eta; Accessibility calls: none");
  scheduler_.advanceBy(60s);
  EXPECT_EQ(minutes().size(), 2u);
}

// Each app is read once, so its total equals its answer time. Beta, at 10 ms, is the seventh and
// drops out. The second minute has no reads and says none, which shows that the table was emptied
// by the first.
TEST_F(DiagnosticsTest, TheSixSlowestAppsAreListedLargestFirstAndTheTableStartsAnew) {
  Diagnostics::start();
  for (const char* bundle : {"com.example.A", "com.example.B", "com.example.C", "com.example.D",
                             "com.example.E", "com.example.F", "com.example.G"})
    read(bundle);
  scheduler_.advanceBy(60s);
  ASSERT_EQ(minutes().size(), 1u);
  const std::string tail = minutes()[0].substr(minutes()[0].find("; Accessibility calls: "));
  EXPECT_EQ(tail,
            "; Accessibility calls: Gamma 1× 70 ms (slowest 70 ms), Alpha 1× 60 ms (slowest 60 "
            "ms), Epsilon 1× 50 ms (slowest 50 ms), Eta 1× 40 ms (slowest 40 ms), Delta 1× 30 "
            "ms (slowest 30 ms), Zeta 1× 20 ms (slowest 20 ms)");
  scheduler_.advanceBy(60s);
  EXPECT_NE(minutes()[1].find("; Accessibility calls: none"), std::string::npos);
}

TEST_F(DiagnosticsTest, AProcessThatEndedIsNamedByItsNumber) {
  read("com.example.A");
  // The pid is looked up while the app still runs, since the expected text needs it after the app
  // is gone.
  const auto pid = pidOf("com.example.A");
  mac_->terminate("com.example.A");
  scheduler_.advanceBy(1s);
  Diagnostics::logMinute();
  const auto line = minutes().at(0);
  EXPECT_NE(line.find("calls: pid " + std::to_string(pid) + " 1× 60 ms"), std::string::npos)
      << line;
}

// The samples 3, 4 and 6 average 13 / 3 = 4.33, printed as 4, with 6 as the top. The 45 seconds
// without an accelerator must not count as zeros, which would pull the average down. The next
// minute has no samples and reads unknown.
TEST_F(DiagnosticsTest, GPUSamplesAverageTruncatedWithTheirTop) {
  Diagnostics::start();
  for (int value : {3, 4, 6}) {
    setGPU(value);
    scheduler_.advanceBy(5s);
  }
  setGPU(std::nullopt);  // no accelerator: no sample
  scheduler_.advanceBy(45s);
  EXPECT_NE(minutes().at(0).find(", GPU 4% (top 6%), "), std::string::npos) << minutes().at(0);
  scheduler_.advanceBy(60s);
  EXPECT_NE(minutes().at(1).find(", GPU unknown, "), std::string::npos);
}

// 0.25 s of CPU time over the real 0.5 s would be 50%. The expected 25.0% shows that the interval
// is taken as no shorter than one second.
TEST_F(DiagnosticsTest, AShortIntervalDividesTheCPUTimeByOneSecond) {
  Diagnostics::start();
  setCPU(0.25);
  scheduler_.advanceBy(0.5s);
  Diagnostics::logMinute();
  EXPECT_EQ(minutes().at(0).rfind("minute: CPU 25.0%, memory 48 MB", 0), 0u) << minutes().at(0);
}

TEST_F(DiagnosticsTest, TheMainThreadsBusyStretchesAndPointerMovesAreSummed) {
  Diagnostics::start();
  // The first sleep after the start, before any wake, adds nothing.
  Diagnostics::runLoopActivity(false);
  // Main-thread work that waits 0.3 s (as for an app that answers slowly).
  base::DispatchQueue::main().async(
      [this] { scheduler_.blockCurrentUntil([] { return false; }, scheduler_.now() + 0.3s); });
  // Starts at 1 s, well after the first wait of 0.3 s has ended, so the two count as separate
  // stretches: 400 ms in sum, 300 ms for the longest.
  base::DispatchQueue::main().asyncAfter(
      1s, [this] { scheduler_.blockCurrentUntil([] { return false; }, scheduler_.now() + 0.1s); });
  Diagnostics::pointerMoves() += 3;
  scheduler_.advanceBy(60s);
  EXPECT_NE(minutes().at(0).find("main thread busy 400 ms (longest 300 ms), 3 pointer moves"),
            std::string::npos)
      << minutes().at(0);
  scheduler_.advanceBy(60s);
  EXPECT_NE(minutes().at(1).find("main thread busy 0 ms (longest 0 ms), 0 pointer moves"),
            std::string::npos)
      << minutes().at(1);
}

// 0.0025 s is the deciding case: 2.5 ms must give 3, where rounding halves to even would give 2.
TEST(DiagnosticsFormat, MillisecondsRoundHalvesAwayFromZero) {
  const std::pair<double, const char*> cases[] = {
      {0.0016, "2 ms"}, {0.0014, "1 ms"}, {0.0025, "3 ms"}, {0, "0 ms"}, {1.2344, "1234 ms"}};
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(Diagnostics::milliseconds(seconds), text) << seconds;
}

using DiagnosticsOnEmptyDeskTest = SystemTest;

TEST_F(DiagnosticsOnEmptyDeskTest, WithoutAFrontAppTheSummarySaysNone) {
  // Finder is the app in front on the empty desk, so ending it leaves no front app.
  mac_->terminate("com.apple.finder");
  scheduler_.advanceBy(1s);
  Diagnostics::logMinute();
  const auto line = lines("Diagnostics").back();
  EXPECT_NE(line.find("front app none;"), std::string::npos) << line;
}

}  // namespace
}  // namespace strandle
