// The download ring's parts: the stroke, the arc and the centre symbol, and
// how the arc and the centre change on the virtual clock.

#include <gtest/gtest.h>

#include <memory>

#include "barview/download_ring.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "ui/hosting_view.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

DownloadRing ring(std::optional<double> fraction, std::int64_t count, double diameter = 20) {
  return {{fraction, count}, diameter, ui::Color::blue()};
}

TEST(DownloadRingTest, LineWidthIsATenthAndAFifthOfTheDiameterButAtLeastTwo) {
  EXPECT_DOUBLE_EQ(ring(0.5, 1, 10).lineWidth(), 2);
  EXPECT_DOUBLE_EQ(ring(0.5, 1, 30).lineWidth(), 3.6);
}

TEST(DownloadRingTest, ArcAndCentreFollowTheStatus) {
  struct Case {
    std::optional<double> fraction;
    std::int64_t count;
    std::optional<double> arc;
    const char* centre;
  } cases[] = {
      {0.0, 1, 0.03, "arrow.down"},  // a short arc even at nothing
      {0.5, 1, 0.5, "arrow.down"},
      {0.99, 1, 0.99, "arrow.down"},
      {0.99, 2, 0.99, "2"},
      {1.0, 3, 1.0, "checkmark"},
      {std::nullopt, 3, std::nullopt, "3"},  // the spinner
      {std::nullopt, 1, std::nullopt, "arrow.down"},
      {std::nullopt, 0, std::nullopt, "arrow.down"},
  };
  for (const Case& c : cases) {
    const DownloadRing r = ring(c.fraction, c.count);
    EXPECT_EQ(r.arcLength(), c.arc);
    EXPECT_EQ(r.centre(), c.centre);
  }
}

// A ring drawn in a hosting view, its status changed between passes.
class DrawnRingTest : public testing::Test {
 protected:
  void show(std::optional<double> fraction, std::int64_t count) {
    ring_ = ring(fraction, count);
    if (!host_) {
      host_ = std::make_shared<ui::HostingView>([this] { return ring_.body(); });
      host_->setFrame({0, 0, 20, 20});
      host_->update();
    } else {
      host_->invalidate();
      scheduler_.advanceBy(0s);
    }
  }
  // The dump line of the node drawn with `marker`, as presented now.
  std::string line(const std::string& marker) const {
    const std::string dump = host_->layoutDump(true);
    const std::size_t at = dump.find(marker);
    if (at == std::string::npos) return "(no " + marker + " in)\n" + dump;
    const std::size_t start = dump.rfind('\n', at) + 1;
    return dump.substr(start, dump.find('\n', at) - start);
  }
  base::Scheduler scheduler_;
  DownloadRing ring_ = ring(0, 1);
  std::shared_ptr<ui::HostingView> host_;
};

TEST_F(DrawnRingTest, TheArcGrowsToANewFractionLinearlyInAFifthOfASecond) {
  show(0.2, 1);
  show(0.6, 1);
  // Half way in time, half way in length: from 0.2 to 0.4 of 0.6.
  scheduler_.advanceBy(0.1s);
  EXPECT_NE(line("trim=").find("trim=0..0.6 stroke=#007AFF width=2.4 cap=round presented=(0, "
                               "0.48, 1, 1, 0, 0.4)"),
            std::string::npos)
      << line("trim=");
  scheduler_.advanceBy(0.09s);
  EXPECT_NE(line("trim=").find("presented="), std::string::npos) << "ended early";
  scheduler_.advanceBy(0.02s);
  EXPECT_EQ(line("trim=").find("presented="), std::string::npos) << line("trim=");
}

TEST_F(DrawnRingTest, ACentreThatChangesReplacesTheOldOneWithTheSymbolEffect) {
  struct Case {
    const char* name;
    std::optional<double> fromFraction, toFraction;
    std::int64_t fromCount, toCount;
    const char* shown;
    const char* replaced;
  };
  for (const Case& c : {Case{"ArrowToCheckmark", 0.5, 1.0, 1, 1, "\"checkmark\"", "arrow.down"},
                        Case{"CountToCheckmark", 0.5, 1.0, 3, 3, "\"checkmark\"", "3"},
                        Case{"ArrowToCount", 0.5, 0.5, 1, 2, "\"2\"", "arrow.down"}}) {
    SCOPED_TRACE(c.name);
    host_.reset();
    show(c.fromFraction, c.fromCount);
    show(c.toFraction, c.toCount);
    scheduler_.advanceBy(base::Seconds(ui::ContentTransition::kReplaceDuration / 2));
    EXPECT_NE(line(c.shown).find(std::string("replacing=\"") + c.replaced + "\" progress=0.5"),
              std::string::npos)
        << line(c.shown);
    scheduler_.advanceBy(base::Seconds(ui::ContentTransition::kReplaceDuration / 2 + 0.01));
    EXPECT_EQ(line(c.shown).find("replacing="), std::string::npos) << line(c.shown);
  }
}

// The spinner turns with the display: on a 120 Hz screen every frame shows
// it further on, none repeats the one before.
TEST(SpinnerTest, OnA120HzDisplayTheSpinnerMovesOnEveryFrame) {
  base::Scheduler scheduler;
  sim::SimulatedMac mac(sim::Scenario::parse(
      R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982], "refresh": 120}]})"));
  platform::ScopedPlatform installed(mac);
  const auto host = std::make_shared<ui::HostingView>([] { return ring(std::nullopt, 1).body(); });
  host->setFrame({0, 0, 20, 20});
  host->update();
  const auto turn = [&] {
    host->layoutSubtreeIfNeeded();
    const std::string dump = host->layoutDump(true);
    const std::size_t at = dump.find("rotation=");
    return at == std::string::npos ? dump : dump.substr(at, dump.find_first_of(" \n", at) - at);
  };
  // Looked at half way between two frames.
  scheduler.advanceBy(base::Seconds(0.5 / 120));
  std::string before = turn();
  for (int frame = 1; frame <= 24; ++frame) {
    scheduler.advanceBy(base::Seconds(1.0 / 120));
    const std::string now = turn();
    EXPECT_NE(now, before) << "frame " << frame;
    before = now;
  }
}

}  // namespace
}  // namespace strandle
