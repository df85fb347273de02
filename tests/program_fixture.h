#pragma once
// The whole program started on a simulated Mac with a virtual clock: the
// scenario is loaded, the platform installed, launching finished and the
// Dock given two seconds to settle into its strip, so the bars stand.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/app_controller.h"
#include "app/morvane_app.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"

namespace strandle {

class ProgramTest : public testing::Test {
 protected:
  void boot(const std::string& scenario) {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(scenario));
    installed_.emplace(*mac_);
    app_ = std::make_unique<MorvaneApp>();
    app_->delegate().applicationDidFinishLaunching();
    advance(2.0);
  }
  void TearDown() override {
    // A read still waiting for an app unwinds while the program it reads for exists.
    scheduler_.abandonWaits();
    app_.reset();
    // The program's process ends with it: what it left queued (a read that
    // its own teardown asked for holds the model) goes now, unrun, while the
    // Mac exists, and the next program on this clock starts afresh.
    scheduler_.endProcess();
    installed_.reset();
    mac_.reset();
  }

  void advance(double seconds) { scheduler_.advanceBy(base::Seconds(seconds)); }
  sim::SimulatedMac& mac() { return *mac_; }
  AppController& controller() { return app_->delegate().controller(); }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  std::unique_ptr<MorvaneApp> app_;
};

}  // namespace strandle
