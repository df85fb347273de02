#pragma once
// The window server's public face (Core Graphics): the list of every window
// on the Mac as dictionaries with the kCGWindow… keys, window levels by key,
// the active displays with their bounds and UUIDs, and the screen-capture
// permission. Window frames here are in global display coordinates: origin
// at the top left of the main display, y growing down. The private functions
// (Spaces, front process, capture) are found by name, see private_functions.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/plist.h"

namespace platform {

using CGWindowID = std::uint32_t;
using CGDirectDisplayID = std::uint32_t;

// Options of CGWindowListCopyWindowInfo.
namespace windowlist {
inline constexpr std::uint32_t kOptionAll = 0;
inline constexpr std::uint32_t kOptionOnScreenOnly = 1;
inline constexpr std::uint32_t kOptionOnScreenAboveWindow = 2;
inline constexpr std::uint32_t kOptionOnScreenBelowWindow = 4;
inline constexpr std::uint32_t kOptionIncludingWindow = 8;
inline constexpr std::uint32_t kExcludeDesktopElements = 16;
}  // namespace windowlist

// Keys of a window-list entry.
namespace windowkey {
inline constexpr const char* kNumber = "kCGWindowNumber";
inline constexpr const char* kLayer = "kCGWindowLayer";
inline constexpr const char* kOwnerPID = "kCGWindowOwnerPID";
inline constexpr const char* kOwnerName = "kCGWindowOwnerName";
inline constexpr const char* kAlpha = "kCGWindowAlpha";
inline constexpr const char* kBounds = "kCGWindowBounds";
inline constexpr const char* kIsOnscreen = "kCGWindowIsOnscreen";
inline constexpr const char* kName = "kCGWindowName";
}  // namespace windowkey

// Keys of CGWindowLevelForKey.
namespace windowlevelkey {
inline constexpr int kNormal = 4;
inline constexpr int kFloating = 5;
inline constexpr int kDock = 7;
inline constexpr int kMainMenu = 8;
inline constexpr int kStatus = 9;
inline constexpr int kPopUpMenu = 11;
inline constexpr int kScreenSaver = 13;
}  // namespace windowlevelkey

// CGRectCreateDictionaryRepresentation / CGRectMakeWithDictionaryRepresentation:
// {"X", "Y", "Width", "Height"} as reals.
PlistValue rectDictionary(const base::Rect& rect);
std::optional<base::Rect> rectFromDictionary(const PlistValue& value);

class WindowServer {
 public:
  virtual ~WindowServer() = default;

  // CGWindowListCopyWindowInfo: an array of dictionaries, front to back;
  // nothing when the window server cannot answer. Names of other apps'
  // windows are withheld without the Screen Recording permission.
  virtual std::optional<PlistArray> copyWindowInfo(std::uint32_t options,
                                                   CGWindowID relativeToWindow) = 0;
  virtual int windowLevelForKey(int key) = 0;

  // --- Displays ---
  virtual std::vector<CGDirectDisplayID> activeDisplayList() = 0;
  virtual CGDirectDisplayID mainDisplayID() = 0;
  // Global display coordinates; the null rectangle for an unknown display.
  virtual base::Rect displayBounds(CGDirectDisplayID display) = 0;
  // CGDisplayCreateUUIDFromDisplayID + CFUUIDCreateString: canonical upper-case form.
  virtual std::optional<std::string> displayUUID(CGDirectDisplayID display) = 0;
  virtual std::vector<CGDirectDisplayID> displaysWithPoint(base::Point globalPoint) = 0;

  // --- Screen Recording (CGPreflightScreenCaptureAccess / CGRequestScreenCaptureAccess) ---
  virtual bool preflightScreenCaptureAccess() = 0;
  virtual bool requestScreenCaptureAccess() = 0;
};

}  // namespace platform
