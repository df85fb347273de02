#pragma once
// The window animator on a simulated Mac with a virtual clock: one display
// 900 points high, Safari in front with two windows, Mail behind it with one,
// and Slow, an app that never answers Accessibility. Helpers take pictures
// of an app's windows, find its running application and read the overlay
// panel's picture layers as they are drawn.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "flights/window_animator.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "system/thumbnail_service.h"

namespace strandle {

inline constexpr const char* kFlightsDesk = R"({
  "permissions": {"accessibility": true, "screenRecording": true},
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "spaces": [{"id": 1}], "current": 1}],
  "apps": [
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
     "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500], "space": 1}]},
    {"bundle": "com.example.Slow", "name": "Slow", "path": "/Applications/Slow.app",
     "responds": false,
     "windows": [{"title": "Busy", "frame": [300, 300, 400, 300], "space": 1}]},
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 50, 400, 300], "space": 1},
                 {"title": "News", "frame": [600, 100, 500, 400], "space": 1}]}
  ],
  "pointer": [700, 500]
})";

// Safari's front window, News, on screen (top-left origin).
inline constexpr base::Rect kNews{600, 400, 500, 400};

class FlightsTest : public testing::Test {
 protected:
  void SetUp() override { boot(kFlightsDesk); }
  void boot(const std::string& scenario) {
    animator_.reset();
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(scenario));
    installed_.emplace(*mac_);
    animator_ = std::make_unique<WindowAnimator>(thumbnails_);
    animator_->onLand = [this] { ++landings_; };
  }
  void TearDown() override {
    animator_.reset();
    installed_.reset();
    mac_.reset();
  }

  WindowAnimator& animator() { return *animator_; }
  sim::SimulatedMac& mac() { return *mac_; }
  void advance(base::Seconds dt) { scheduler_.advanceBy(dt); }

  std::int32_t pid(const std::string& bundle) { return mac_->app(bundle)->pid; }
  platform::RunningApplicationRef app(const std::string& bundle) {
    return platform::Platform::current().workspace().runningApplication(pid(bundle));
  }
  bool isHidden(const std::string& bundle) { return mac_->app(bundle)->hidden; }
  std::uint32_t window(const std::string& bundle, const std::string& title) {
    return *mac_->findWindow(bundle, title);
  }
  // Takes a picture of each of the app's windows now.
  void capture(const std::string& bundle) {
    for (const auto& [number, w] : mac_->windows())
      if (w.pid == pid(bundle)) thumbnails_->store(mac_->windowPicture(number, 40, 30), number);
  }
  // Takes a picture of each of the app's windows through the service, as
  // the program does, and waits until all are stored.
  void takePictures(const std::string& bundle) {
    for (const auto& [number, w] : mac_->windows())
      if (w.pid == pid(bundle)) base::runOnMain(thumbnails_->image(number, false));
    advance(base::Seconds(0.5));
  }
  // How long ago the window's picture was stored.
  double pictureAge(std::uint32_t window) {
    return base::Date::now().timeIntervalSince(thumbnails_->cache().at(window).date).count();
  }
  // The one overlay panel (display 1).
  OverlayWindow* overlay() {
    const auto it = animator_->overlays.find(1);
    return it == animator_->overlays.end() ? nullptr : it->second.get();
  }
  std::vector<std::shared_ptr<ui::Layer>> pictures() {
    return overlay() ? overlay()->contentView()->layer()->sublayers()
                     : std::vector<std::shared_ptr<ui::Layer>>{};
  }
  // What a picture layer shows now: its frame on screen and opacity.
  struct Drawn {
    base::Rect frame;
    double opacity = 0;
  };
  Drawn drawn(const ui::Layer& layer) {
    const ui::LayerState s = layer.presentation();
    const base::Point o = overlay()->frame().origin;
    return {s.frame().offsetBy(o.x, o.y), s.opacity};
  }

  static constexpr base::Rect kTile{700, 10, 48, 48};

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  std::shared_ptr<ThumbnailService> thumbnails_ = std::make_shared<ThumbnailService>();
  std::unique_ptr<WindowAnimator> animator_;
  int landings_ = 0;
};

inline void expectRect(const base::Rect& actual, const base::Rect& expected,
                       double tolerance = 0.5) {
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

}  // namespace strandle
