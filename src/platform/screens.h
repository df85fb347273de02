#pragma once
// The screens as AppKit lists them (NSScreen): the first is the main screen
// (the one with the menu bar). Frames are in screen coordinates, origin at
// the bottom left of the main screen with y growing up; the visible frame
// leaves out the menu bar and the strip the system Dock reserves. When
// screens are added, removed or rearranged, or a visible frame changes, the
// application hears the screen-parameters notification.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "platform/plist.h"

namespace platform {

inline constexpr const char* kNSScreenNumber = "NSScreenNumber";

struct Screen {
  base::Rect frame;         // screen coordinates
  base::Rect visibleFrame;  // screen coordinates
  double backingScaleFactor = 2;
  int maximumFramesPerSecond = 60;
  std::string localizedName;
  // Holds "NSScreenNumber" (the display number) among others.
  PlistDict deviceDescription;

  friend bool operator==(const Screen&, const Screen&) = default;
};

// NSMouseInRect with a y-up rectangle, as for screen frames: the left edge
// and the top edge belong to the rectangle, the right and the bottom ones do
// not. Of two screens stacked on top of each other, a pointer on the line
// between them is on the lower one.
inline bool mouseInRect(base::Point p, const base::Rect& r) {
  return p.x >= r.minX() && p.x < r.maxX() && p.y > r.minY() && p.y <= r.maxY();
}

class Screens {
 public:
  virtual ~Screens() = default;
  // NSScreen.screens, in order; the main screen first.
  virtual std::vector<Screen> screens() = 0;
  // NSScreen.main: the screen with the key window, here the first.
  virtual std::optional<Screen> mainScreen() = 0;
  // NSApplicationDidChangeScreenParametersNotification, on the main thread.
  virtual base::Signal<>& screenParametersChanged() = 0;
};

}  // namespace platform
