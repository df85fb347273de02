#pragma once
// A simulated Mac built from a small scenario, installed with a virtual
// scheduler, and the program started on it the way the executable does:
// the application type with its delegate, then "did finish launching".

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/app_controller.h"
#include "app/morvane_app.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "sim/mac.h"
#include "sim/scenario.h"

namespace strandle {

class ShellTest : public testing::Test {
 protected:
  // Makes the Mac from `scenario` (JSON) and installs it.
  void boot(const std::string& scenario = "{}", sim::Options options = {}) {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(scenario), std::move(options));
    installed_.emplace(*mac_);
  }
  // Creates the application and delivers "did finish launching".
  void launch() {
    app_ = std::make_unique<MorvaneApp>();
    app_->delegate().applicationDidFinishLaunching();
  }
  // The system asks the program to quit (the delegate hears "will terminate").
  void quit() { platform::Platform::current().application().terminate(); }

  AppController& controller() { return app_->delegate().controller(); }
  platform::UserDefaults defaults() const { return platform::UserDefaults::standard(); }
  sim::SimulatedMac& mac() { return *mac_; }
  void advance(base::Seconds dt) { scheduler_.advanceBy(dt); }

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

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  std::unique_ptr<MorvaneApp> app_;
};

}  // namespace strandle
