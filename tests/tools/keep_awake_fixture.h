#pragma once
// A simulated Mac on the virtual clock for the keep-awake model and the
// screen saver: its power service, its record of children run, the
// program's user defaults, and a model made (and made again, as after a
// restart) on demand.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "sim/mac.h"
#include "sim/power.h"
#include "sim/scenario.h"
#include "sim/services.h"
#include "tools/keep_awake.h"

namespace strandle {

class KeepAwakeFixture : public testing::Test {
 protected:
  explicit KeepAwakeFixture(const char* scenario = R"({"sudoersGrant": true})")
      : mac_(sim::Scenario::parse(scenario)), installed_(mac_), origin_(scheduler_.now()) {}

  // The scheduler starts on a whole second, so dates and ticks add up exactly.
  base::Date now() const { return base::Date::now(); }
  void advance(double seconds) { scheduler_.advanceBy(base::Seconds(seconds)); }
  // To `seconds` after the fixture began.
  void advanceTo(double seconds) { scheduler_.advanceTo(origin_ + base::Seconds(seconds)); }

  sim::SimPower& power() { return static_cast<sim::SimPower&>(mac_.power()); }
  sim::SimFileSystem& files() { return static_cast<sim::SimFileSystem&>(mac_.fileSystem()); }
  platform::UserDefaults defaults() { return platform::UserDefaults::standard(); }

  // The assertions the system holds now, by name.
  std::vector<std::string> held() {
    std::vector<std::string> names;
    for (const auto& a : power().held()) names.push_back(a.name);
    return names;
  }
  // The last argument ("1" or "0") of every pmset request run so far,
  // from the `from`th child on.
  std::vector<std::string> pmsetRuns(std::size_t from = 0) const {
    std::vector<std::string> out;
    const auto& runs = mac_.processesRun();
    for (std::size_t i = from; i < runs.size(); ++i)
      if (!runs[i].arguments.empty() && runs[i].arguments.front() == "/usr/bin/sudo")
        out.push_back(runs[i].arguments.back());
    return out;
  }
  std::optional<KeepAwake::Mode> stored(const char* key) {
    const auto data = defaults().data(key);
    if (!data) return std::nullopt;
    return KeepAwake::Mode::decoded(*data);
  }

  KeepAwake& start() {
    model_ = std::make_unique<KeepAwake>();
    return *model_;
  }
  // The program ends (its model with it) and starts again `later` seconds on.
  KeepAwake& restart(double later) {
    model_.reset();
    advance(later);
    return start();
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac_;
  platform::ScopedPlatform installed_;
  base::Instant origin_;
  std::unique_ptr<KeepAwake> model_;
};

}  // namespace strandle
