#pragma once
// The simulated capture framework: the shareable content lists every app's
// window, on screen or not; a screenshot of one window is its picture as the
// window server draws it (window_pictures.cpp) at the configured pixel size.
// Answers come on the main thread after a short latency, and fail without
// the Screen Recording permission. Tests read how often each was asked.

#include "platform/screen_capture.h"
#include "sim/mac.h"

namespace sim {

class SimScreenCapture : public platform::ScreenCapture {
 public:
  static constexpr double kContentLatency = 0.02;
  static constexpr double kCaptureLatency = 0.03;

  explicit SimScreenCapture(SimulatedMac& mac) : mac_(mac) {}
  void getShareableContent(
      bool excludingDesktopWindows, bool onScreenWindowsOnly,
      std::function<void(platform::CaptureAnswer<platform::ShareableContent>)> completion) override;
  platform::ContentFilter desktopIndependentWindowFilter(
      const platform::ShareableWindow& window) override;
  void captureImage(
      const platform::ContentFilter& filter, const platform::StreamConfiguration& configuration,
      std::function<void(platform::CaptureAnswer<platform::ImageRef>)> completion) override;

  int contentFetches = 0;
  int captures = 0;
  // Makes the next fetches of shareable content fail.
  bool failContent = false;
  // Windows listed with another frame than their own (a window that reports
  // itself 1 × 1 point, say).
  std::map<std::uint32_t, base::Rect> reportedFrames;
  std::optional<platform::StreamConfiguration> lastConfiguration;

 private:
  SimulatedMac& mac_;
};

}  // namespace sim
