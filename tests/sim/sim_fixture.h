#pragma once
// A simulated Mac on a virtual clock, made from a scenario text.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "sim/mac.h"

namespace sim {

class SimTest : public ::testing::Test {
 protected:
  void load(const std::string& json, Options options = {}) {
    platform_.reset();
    mac_.reset();
    mac_ = std::make_unique<SimulatedMac>(Scenario::parse(json), options);
    platform_ = std::make_unique<platform::ScopedPlatform>(*mac_);
  }
  // Carries out one timeline action given as its JSON text.
  void perform(const std::string& json) {
    TimelineAction a;
    a.fields = nlohmann::json::parse(json);
    a.action = a.fields["do"];
    a.place = "timeline[0]";
    mac_->perform(a);
  }
  void TearDown() override {
    platform_.reset();
    mac_.reset();
  }

  base::Scheduler scheduler_;
  std::unique_ptr<SimulatedMac> mac_;
  std::unique_ptr<platform::ScopedPlatform> platform_;
};

}  // namespace sim
