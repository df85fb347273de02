/*
 * Turns one shareable window into a picture: a filter and a configuration are built first, then
 * the coroutine suspends until the callback-style capture call resumes it with the answer.
 */
#include "system/window_capture.h"

#include <algorithm>

#include "base/continuation.h"

namespace strandle {

base::Task<std::optional<WindowPicture>> captureWindowPicture(platform::ScreenCapture* capture,
                                                              platform::ShareableWindow window) {
  const platform::ContentFilter filter = capture->desktopIndependentWindowFilter(window);
  platform::StreamConfiguration configuration;
  // The cast cuts fractions: 400.3 points at scale 2 ask for 800 pixels. The floor of 1 keeps an
  // empty rectangle from asking for none.
  configuration.width =
      std::max(1, static_cast<int>(filter.contentRect.width() * filter.pointPixelScale));
  configuration.height =
      std::max(1, static_cast<int>(filter.contentRect.height() * filter.pointPixelScale));
  configuration.captureResolution = 1;
  configuration.showsCursor = false;
  configuration.ignoreShadowsSingleWindow = true;
  const auto answer = co_await base::withContinuation<platform::CaptureAnswer<platform::ImageRef>>(
      [capture, filter, configuration](auto resume) {
        capture->captureImage(filter, configuration, std::move(resume));
      });
  // Both the answer and the reference inside it can be empty.
  if (!answer.value || !*answer.value) co_return std::nullopt;
  co_return WindowPicture{*answer.value, filter.pointPixelScale};
}

}  // namespace strandle
