#pragma once
// A simulated Mac from a scenario text with a virtual clock, for the window
// pictures, the Dock readers and the log export; tasks run to their end by
// moving the clock.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "base/scheduler.h"
#include "base/task.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/screen_capture.h"
#include "sim/services.h"

namespace strandle {

class PicturesTest : public ::testing::Test {
 protected:
  void load(const std::string& json) {
    platform_.reset();
    mac_.reset();
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(json));
    platform_.emplace(*mac_);
  }
  void TearDown() override {
    platform_.reset();
    mac_.reset();
  }
  void advance(base::Seconds dt) { scheduler_.advanceBy(dt); }

  // Runs `task` on the main thread and gives its value once the clock moved `within`.
  template <class T>
  T run(base::Task<T> task, base::Seconds within = base::Seconds(1)) {
    auto handle = base::runOnMain(std::move(task));
    advance(within);
    EXPECT_TRUE(handle.isFinished());
    if constexpr (!std::is_void_v<T>) return *handle.result();
  }

  sim::SimulatedMac& mac() { return *mac_; }
  sim::SimScreenCapture& capture() {
    return static_cast<sim::SimScreenCapture&>(*mac_->screenCapture());
  }
  sim::SimWindowServer& windowServer() {
    return static_cast<sim::SimWindowServer&>(mac_->windowServer());
  }
  std::uint32_t window(const std::string& bundle, const std::string& title) {
    return *mac_->findWindow(bundle, title);
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> platform_;
};

}  // namespace strandle
