#pragma once
// The system layer on a simulated Mac with a virtual clock: a desk from a
// scenario text (best one per test, given by `desk`, since a Mac's pending
// work does not die with it), the log lines of one category, and a way to put
// stand-in private functions in place before the program first looks them up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/services.h"

namespace strandle {

class SystemTest : public ::testing::Test {
 protected:
  void load(const std::string& json) {
    platform_.reset();
    mac_.reset();
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(json));
    platform_ = std::make_unique<platform::ScopedPlatform>(*mac_);
  }
  // The desk a test starts on; a fixture gives its own.
  virtual const char* desk() const { return "{}"; }
  void SetUp() override { load(desk()); }
  void TearDown() override {
    platform_.reset();
    mac_.reset();
  }

  // The messages of one log category, in order, from `from` on.
  std::vector<std::string> lines(const std::string& category, std::size_t from = 0) const {
    std::vector<std::string> out;
    const auto& entries = mac_->logEntries();
    for (std::size_t i = from; i < entries.size(); ++i)
      if (entries[i].category == category) out.push_back(entries[i].message);
    return out;
  }
  std::size_t logSize() const { return mac_->logEntries().size(); }

  std::int32_t pidOf(const std::string& bundle) { return mac_->app(bundle)->pid; }

  // Replaces a private function of the simulated Mac; only before its first lookup.
  template <class Sig, class F>
  void provide(platform::Symbol<Sig> symbol, F function) {
    mac_->symbols().provide(symbol, std::function<Sig>(std::move(function)));
  }

  sim::SimProcesses& processes() { return static_cast<sim::SimProcesses&>(mac_->processes()); }
  sim::SimSystemInfo& systemInfo() { return static_cast<sim::SimSystemInfo&>(mac_->systemInfo()); }

  base::Scheduler scheduler_;
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::unique_ptr<platform::ScopedPlatform> platform_;
};

}  // namespace strandle
