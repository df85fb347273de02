#pragma once
// One window's picture from the screen-capture service, at the window's full
// pixel size, without cursor or shadow. Free coroutine; runs where it is
// awaited, the capture's answer comes back on the main thread.

#include <optional>

#include "base/task.h"
#include "platform/screen_capture.h"

namespace strandle {

struct WindowPicture {
  platform::ImageRef image;  // never null
  double pointPixelScale = 1;
};

// Nothing when the capture failed or gave no picture.
base::Task<std::optional<WindowPicture>> captureWindowPicture(platform::ScreenCapture* capture,
                                                              platform::ShareableWindow window);

}  // namespace strandle
