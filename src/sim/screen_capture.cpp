// The capture framework of the simulated Mac.

#include "sim/screen_capture.h"

#include "sim/services.h"

namespace sim {

// Answers capture requests from the simulated Mac's own state. A caller picks a window from the
// content list, turns it into a filter and hands that to captureImage. Both delayed calls count
// the request at once but read the permission and the windows only when their work runs, so a
// change made during the latency shows in the answer.
void SimScreenCapture::getShareableContent(
    bool excludingDesktopWindows, bool onScreenWindowsOnly,
    std::function<void(platform::CaptureAnswer<platform::ShareableContent>)> completion) {
  ++contentFetches;
  mac_.onMain(
      [this, excludingDesktopWindows, onScreenWindowsOnly, completion = std::move(completion)] {
        if (!mac_.system_.screenRecording || failContent) {
          completion({std::nullopt,
                      "The user declined TCCs for application, window, display "
                      "capture"});
          return;
        }
        platform::ShareableContent content;
        for (auto number : mac_.zOrder_) {
          // Each number in zOrder_ must have an entry in windows_, as at() throws otherwise.
          const WindowState& w = mac_.windows_.at(number);
          const bool onScreen = mac_.isOnScreen(w);
          if (onScreenWindowsOnly && !onScreen) continue;
          // The override changes only the listed frame; whether the window is on screen still
          // comes from its real state.
          const auto reported = reportedFrames.find(number);
          content.windows.push_back({number,
                                     reported == reportedFrames.end() ? w.frame : reported->second,
                                     w.title, w.pid, onScreen, std::nullopt, w.layer});
        }
        // The identifier stays empty when no app has the pid or the app reports none.
        for (auto& window : content.windows) {
          const AppState* owner = mac_.appByPid(window.owningProcessID);
          if (owner && owner->reportsBundleIdentifier)
            window.owningBundleIdentifier = owner->bundle;
        }
        // The desktop widgets, below every app window.
        if (!excludingDesktopWindows)
          if (const std::int32_t pid = mac_.widgetPid())
            for (const WidgetState& w : mac_.widgets_)
              content.windows.push_back({w.number, w.frame, std::nullopt, pid, true,
                                         SimulatedMac::kWidgetProcess, SimulatedMac::kWidgetLayer});
        completion({std::move(content), std::nullopt});
      },
      base::Seconds(kContentLatency));
}

platform::ContentFilter SimScreenCapture::desktopIndependentWindowFilter(
    const platform::ShareableWindow& window) {
  // This value stands for a widget too if its centre lies on no display. A widget at {40, 60, 170,
  // 170} is looked up by the point (125, 145).
  double scale = mac_.windowScale(window.windowID);
  // A widget takes the scale of the display under its centre.
  if (mac_.widget(window.windowID))
    for (const auto& d : mac_.displays_)
      if (d.frame.contains({window.frame.midX(), window.frame.midY()})) scale = d.scale;
  // The size is the listed one, so a window reported as 1 × 1 gets a 1 × 1 filter.
  return {window.windowID, {0, 0, window.frame.width(), window.frame.height()}, scale};
}

void SimScreenCapture::captureImage(
    const platform::ContentFilter& filter, const platform::StreamConfiguration& configuration,
    std::function<void(platform::CaptureAnswer<platform::ImageRef>)> completion) {
  ++captures;
  lastConfiguration = configuration;
  mac_.onMain(
      [this, filter, configuration, completion = std::move(completion)] {
        if (!mac_.system_.screenRecording) {
          completion({std::nullopt,
                      "The user declined TCCs for application, window, display "
                      "capture"});
          return;
        }
        // Widgets must be tried before the windows_ check, which refuses any number it does not
        // hold.
        if (mac_.widget(filter.windowID)) {
          completion(
              {mac_.widgetPicture(filter.windowID, configuration.width, configuration.height),
               std::nullopt});
          return;
        }
        // A window may close between the listing and the capture.
        if (!mac_.windows_.count(filter.windowID)) {
          completion({std::nullopt, "The window is no longer available"});
          return;
        }
        completion({mac_.windowPicture(filter.windowID, configuration.width, configuration.height),
                    std::nullopt});
      },
      base::Seconds(kCaptureLatency));
}

}  // namespace sim
