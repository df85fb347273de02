#pragma once
// The desktop picture of a screen (NSWorkspace's desktopImageURL(for:)), a
// small decoded copy of a picture file (Image I/O's thumbnail, made from the
// full image and turned upright) and the shared colour panel
// (NSColorPanel), as the settings window uses them. The picture calls may
// run on any thread; the colour panel is main-thread only.

#include <functional>
#include <optional>
#include <string>

#include "platform/image.h"
#include "platform/screens.h"

namespace platform {

class DesktopPictures {
 public:
  virtual ~DesktopPictures() = default;
  // The file of the desktop picture of `screen`; none when the system gives none.
  virtual std::optional<std::string> desktopImageURL(const Screen& screen) = 0;
  // The picture in the file at most `maxPixelSize` pixels on its longer
  // side; none when the file is no picture or cannot be read.
  virtual ImageRef thumbnail(const std::string& path, int maxPixelSize) = 0;
};

// A colour as the colour panel reports it, in sRGB: red, green, blue, alpha.
struct PanelColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  friend bool operator==(const PanelColor&, const PanelColor&) = default;
};

class ColorPanel {
 public:
  virtual ~ColorPanel() = default;
  // NSColorPanel.sharedColorPanelExists: whether it was ever made.
  virtual bool exists() const = 0;
  virtual bool isVisible() const = 0;
  // Makes the panel if needed and sets its colour (opacity control shown,
  // continuous), its window level and its joining of all Spaces; an open
  // panel stays open and takes the colour. `changed` hears every colour the
  // user picks, `willClose` the panel's closing; both replace those given
  // before.
  virtual void configure(PanelColor color, int windowLevel, std::function<void(PanelColor)> changed,
                         std::function<void()> willClose) = 0;
  // Makes the panel key and orders it to the front.
  virtual void makeKeyAndOrderFront() = 0;
  // Closes the panel when it is open (its `willClose` runs).
  virtual void close() = 0;
};

}  // namespace platform
