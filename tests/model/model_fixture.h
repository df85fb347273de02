#pragma once
// The model on a simulated Mac with a virtual clock: a desk made from a
// small scenario, then the model made as the application controller makes
// it, with its window animator. Helpers read the log and open a Space-switch
// timeline, inside which the window reads write their lines.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "system/switch_clock.h"
#include "system/thumbnail_service.h"

namespace strandle {

class ModelTest : public testing::Test {
 protected:
  void boot(const std::string& scenario = "{}") {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(scenario));
    installed_.emplace(*mac_);
  }
  DockStore& start() {
    animator_ = std::make_shared<WindowAnimator>(thumbnails_);
    store_ = DockStore::make(animator_);
    return *store_;
  }
  DockStore& store() { return *store_; }
  sim::SimulatedMac& mac() { return *mac_; }
  platform::UserDefaults defaults() const { return platform::UserDefaults::standard(); }
  void advance(base::Seconds dt) { scheduler_.advanceBy(dt); }

  // An icon kept for an app with no tile on the bar: the next build of the
  // sections drops it, so that its absence tells that a build ran.
  void markStale() { store_->icons["com.example.NoTile"] = {}; }
  bool wasRebuilt() const { return !store_->icons.contains("com.example.NoTile"); }

  // Lines written so far in a log category.
  std::vector<std::string> lines(const std::string& category) const {
    std::vector<std::string> out;
    for (const auto& entry : mac_->logEntries())
      if (entry.category == category) out.push_back(entry.message);
    return out;
  }
  // The "windows" lines of the Space-switch log that contain `text`.
  int windowLines(const std::string& text) const {
    int n = 0;
    for (const auto& line : lines("SpaceSwitch"))
      if (line.find(" windows: ") != std::string::npos && line.find(text) != std::string::npos) ++n;
    return n;
  }
  // Opens a switch timeline (1.5 s) so that the window reads log their lines.
  void openTimeline() { SwitchClock::shared().mark(SwitchClock::Kind::open); }

  // The ids of the window apps of the group of one slot; empty when none.
  std::vector<std::string> group(std::uint32_t display, std::optional<std::uint64_t> space) {
    for (const auto& g : store_->sections().groups)
      if (g.display == display && g.space == space) return g.apps;
    return {};
  }

  void TearDown() override {
    // A read still waiting for an app unwinds while the program it reads for exists.
    scheduler_.abandonWaits();
    store_.reset();
    // A task that holds the model lets it go, unrun, while its animator and
    // its Mac exist.
    scheduler_.endProcess();
    animator_.reset();
    installed_.reset();
    mac_.reset();
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  std::shared_ptr<ThumbnailService> thumbnails_ = std::make_shared<ThumbnailService>();
  std::shared_ptr<WindowAnimator> animator_;
  std::shared_ptr<DockStore> store_;
};

}  // namespace strandle
