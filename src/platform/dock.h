#pragma once
// The system Dock as a process and a preference domain: it runs as the
// application "com.apple.dock", keeps its pinned tiles under
// "persistent-apps" in the preference domain "com.apple.dock" and reads them
// when it starts (it is restarted by the system after signal 15). Its tile
// size, auto-hide, orientation and magnification are reached through its
// private functions, found by name (private_functions.h). This header gives
// the names and keys of that domain and the Dock's view of the screens.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "platform/plist.h"

namespace platform {

namespace dock {
inline constexpr const char* kBundleIdentifier = "com.apple.dock";
inline constexpr const char* kDomain = "com.apple.dock";
inline constexpr const char* kPersistentApps = "persistent-apps";
inline constexpr const char* kTileSize = "tilesize";  // pixels, 16 to 128
inline constexpr const char* kAutoHide = "autohide";
inline constexpr const char* kOrientation = "orientation";  // "bottom", "left", "right"
inline constexpr const char* kMagnification = "magnification";
// A tile of "persistent-apps".
inline constexpr const char* kTileType = "tile-type";
inline constexpr const char* kFileTile = "file-tile";
inline constexpr const char* kSpacerTile = "spacer-tile";
inline constexpr const char* kTileData = "tile-data";
inline constexpr const char* kBundleIdentifierKey = "bundle-identifier";
inline constexpr const char* kFileLabel = "file-label";
inline constexpr const char* kFileType = "file-type";
inline constexpr const char* kFileData = "file-data";
inline constexpr const char* kCFURLString = "_CFURLString";
inline constexpr const char* kCFURLStringType = "_CFURLStringType";
// Orientation values of CoreDockGetOrientationAndPinning.
inline constexpr std::int32_t kOrientationBottom = 2;
inline constexpr std::int32_t kOrientationLeft = 3;
inline constexpr std::int32_t kOrientationRight = 4;

// How a starting Dock reads its settings from its domain. A restarted Dock
// shows what these give, whatever form the values were written in, so the
// program judges the domain by them too.
//
// Tiles are 16 to 128 px; a size beyond either end is taken as that end.
inline constexpr double kSmallestTilePixels = 16;
inline constexpr double kLargestTilePixels = 128;
// The pixels a size on the 0-to-1 scale of CoreDockSetTileSize gives:
// scale · 112 + 15.75, kept to 16…128.
double tilePixels(double scale);
// "tilesize": a number as the preferences system reads one (a number, a
// Boolean, numeric text), kept to 16…128. None when absent or no number:
// the Dock then starts at a size of its own.
std::optional<double> storedTilePixels(const std::optional<PlistValue>& value);
// "autohide", "magnification": on only for what the preferences system
// reads as on (true, a non-zero number, "YES", "true", numeric text other
// than zero); anything else, absent or unreadable ("yes ") included, is off.
bool storedSwitch(const std::optional<PlistValue>& value);
// "orientation": the text "left" or "right", exactly; anything else (absent,
// "bottom", "Left", "top", a number) is the bottom edge.
std::int32_t storedOrientation(const std::optional<PlistValue>& value);
}  // namespace dock

// What the Dock itself shows now, for whoever needs to see it (its own
// Accessibility tree carries the same). Nothing the program calls directly.
struct DockStrip {
  std::uint32_t display = 0;
  double height = 0;  // points reserved at the bottom of that screen
};

class DockService {
 public:
  virtual ~DockService() = default;
  // The Dock's process id, absent while it restarts or when it is not running.
  virtual std::optional<std::int32_t> pid() = 0;
  // The strips the Dock reserves now, one per screen that has one.
  virtual std::vector<DockStrip> strips() = 0;
};

}  // namespace platform
