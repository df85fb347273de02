#pragma once
// A simulated Mac with one 1440 × 900 screen and a virtual clock, without
// the program: for the floating panel kit and the tips on their own. The
// test may hold a mouse button down, which the simulated pointer cannot.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/scheduler.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "sim/mac.h"
#include "sim/scenario.h"

namespace strandle {

// The simulated Mac's events, with the pressed buttons set by the test.
class HeldButtonEvents : public platform::Events {
 public:
  explicit HeldButtonEvents(platform::Events& events) : events_(events) {}
  std::uint32_t buttons = 0;

  base::Point mouseLocation() override { return events_.mouseLocation(); }
  std::uint32_t pressedMouseButtons() override { return buttons; }
  std::uint64_t modifierFlags() override { return events_.modifierFlags(); }
  std::optional<platform::Event> currentEvent() override { return events_.currentEvent(); }
  std::unique_ptr<platform::EventMonitor> addGlobalMonitor(
      platform::EventMask mask, std::function<void(const platform::Event&)> handler) override {
    return events_.addGlobalMonitor(mask, std::move(handler));
  }
  std::unique_ptr<platform::EventMonitor> addLocalMonitor(
      platform::EventMask mask,
      std::function<std::optional<platform::Event>(const platform::Event&)> handler) override {
    return events_.addLocalMonitor(mask, std::move(handler));
  }
  bool post(const platform::KeyboardEvent& event, platform::EventTapLocation tap) override {
    return events_.post(event, tap);
  }
  bool postToPid(const platform::KeyboardEvent& event, std::int32_t pid) override {
    return events_.postToPid(event, pid);
  }

 private:
  platform::Events& events_;
};

class HeldButtonMac : public sim::SimulatedMac {
 public:
  explicit HeldButtonMac(const sim::Scenario& scenario)
      : sim::SimulatedMac(scenario), held(sim::SimulatedMac::events()) {}
  platform::Events& events() override { return held; }
  HeldButtonEvents held;
};

// One screen of (0, 0, 1440, 900) on the given system version, with the
// program's defaults given as JSON members (e.g. R"("tipsShown": 99)").
inline std::string screenDesk(const std::string& version = "15.4",
                              const std::string& defaults = "") {
  return R"({"system": {"version": ")" + version +
         R"("}, "displays": [{"id": 1, "frame": [0, 0, 1440, 900]}],
           "defaults": {"com.tarnell.Morvane": {)" +
         defaults + R"(}}})";
}

class SimulatedScreenTest : public testing::Test {
 protected:
  void start(const std::string& scenario = screenDesk()) {
    mac_ = std::make_unique<HeldButtonMac>(sim::Scenario::parse(scenario));
    installed_.emplace(*mac_);
  }
  void TearDown() override {
    installed_.reset();
    mac_.reset();
  }
  void advance(double seconds) { scheduler_.advanceBy(base::Seconds(seconds)); }
  HeldButtonMac& mac() { return *mac_; }
  platform::UserDefaults defaults() { return platform::UserDefaults::standard(); }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<HeldButtonMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
};

}  // namespace strandle
