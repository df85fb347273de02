#pragma once
// Screen capture as the capture framework offers it (ScreenCaptureKit): the
// list of shareable content (every window the program may record, with its
// number, frame, title and owner), a content filter for one window
// independent of the desktop, a stream configuration (pixel size,
// resolution, cursor, shadow), and a single screenshot made through such a
// filter. Each call answers through a completion handler on the main thread,
// some time later; without the Screen Recording permission both fail.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/image.h"

namespace platform {

// SCWindow.
struct ShareableWindow {
  std::uint32_t windowID = 0;
  base::Rect frame;                  // global display coordinates, origin top left
  std::optional<std::string> title;  // none: the window has no title
  std::int32_t owningProcessID = 0;
  bool isOnScreen = false;
  // The owning application's bundle identifier; none without an owning
  // application or when it has no identifier.
  std::optional<std::string> owningBundleIdentifier;
  int windowLayer = 0;
};

// SCShareableContent: the windows, in the window server's order.
struct ShareableContent {
  std::vector<ShareableWindow> windows;
};

// SCContentFilter made with initWithDesktopIndependentWindow:.
struct ContentFilter {
  std::uint32_t windowID = 0;
  base::Rect contentRect;  // in points, at the origin
  double pointPixelScale = 1;
};

// SCStreamConfiguration, with the values it has when made.
struct StreamConfiguration {
  int width = 1920;
  int height = 1080;
  int captureResolution = 0;  // 0 automatic, 1 best, 2 nominal
  bool showsCursor = true;
  bool ignoreShadowsSingleWindow = false;
};

// An answer: the value, or an error's description.
template <class T>
struct CaptureAnswer {
  std::optional<T> value;
  std::optional<std::string> error;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // getShareableContentExcludingDesktopWindows:onScreenWindowsOnly:completionHandler:
  virtual void getShareableContent(
      bool excludingDesktopWindows, bool onScreenWindowsOnly,
      std::function<void(CaptureAnswer<ShareableContent>)> completion) = 0;
  // SCContentFilter initWithDesktopIndependentWindow:.
  virtual ContentFilter desktopIndependentWindowFilter(const ShareableWindow& window) = 0;
  // SCScreenshotManager captureImageWithFilter:configuration:completionHandler:.
  virtual void captureImage(const ContentFilter& filter, const StreamConfiguration& configuration,
                            std::function<void(CaptureAnswer<ImageRef>)> completion) = 0;
};

}  // namespace platform
