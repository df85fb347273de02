#pragma once
// The system Dock's own settings that the bar mode changes: tile size,
// auto-hide, the edge and the position along it, and magnification. They are
// read and set through the Dock's private functions, looked up by name; when
// a getter is missing the profile cannot be read and nothing is applied.
// The user's profile is kept as JSON under "savedDockProfile" while the bar
// mode holds the Dock, and applied again when the Dock is given back.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace strandle {

// A tile size in pixels on the Dock's 0-to-1 scale: 16 px is about 0, 128 px
// about 1. Sizes are clamped to 1...128 first, so the scale runs from
// dockTileScale(1) (below 0) to dockTileScale(128) (a little above 1).
constexpr float dockTileScale(double pixels) {
  const double clamped = std::min(std::max(pixels, 1.0), 128.0);
  return static_cast<float>((clamped + 0.25 - 16.0) / 112.0);
}

struct DockProfile {
  // The bottom edge of the screen, the orientation the bar mode sets.
  static constexpr std::int32_t kBottom = 2;
  static constexpr std::int32_t kLeft = 3;
  static constexpr std::int32_t kRight = 4;
  // Places along the edge run from 0 (the system's choice) to 3 (the end).
  static constexpr std::int32_t kLastPinning = 3;

  float tileSize = 0;  // the Dock's 0-to-1 scale
  bool autoHide = false;
  std::int32_t orientation = kBottom;
  std::int32_t pinning = 0;
  bool magnification = false;

  // The largest tile size the bar mode leaves the Dock with: 32 px, twice
  // what its strip of at most 36 pt needs.
  static constexpr float kLargestBarModeTileSize = (32 + 0.25f - 16) / 112;

  friend bool operator==(const DockProfile&, const DockProfile&) = default;

  // The tile sizes a profile may hold: every value the scale gives, the
  // largest tiles (128 px, a little above 1) included.
  static constexpr float kSmallestTileSize = dockTileScale(1);
  static constexpr float kLargestTileSize = dockTileScale(128);

  // Whether the Dock takes these values: the bottom, left or right edge, a
  // known place along it (0 to 3), and a tile size the scale gives. A stored
  // profile with any other value is not the user's and is never applied.
  bool isValid() const;

  // At the bottom, neither hiding nor magnifying, with tiles no larger than
  // the bar mode leaves them: how the bar mode keeps the Dock.
  bool hasBarModeShape() const {
    return orientation == kBottom && !autoHide && !magnification &&
           tileSize <= kLargestBarModeTileSize;
  }

  // The Dock's settings now; none when a getter cannot be found.
  static std::optional<DockProfile> current();
  // Makes the Dock's settings equal to `profile`, setting only what differs.
  // Does nothing at all when a getter cannot be found.
  static void apply(const DockProfile& profile);
  // Whether the Dock now holds `profile`, read back through its getters:
  // every field it can be given (a field whose setter is missing cannot be,
  // so it is not compared), the tile size within half a pixel of what the
  // Dock makes of it (16 to 128 px). False when a getter cannot be found.
  static bool holds(const DockProfile& profile);
  // Whether the Dock's own preferences, read afresh, hold `profile`, so that
  // the Dock comes back with it after a restart: every field it can be
  // given but the place along the edge, each read as a starting Dock reads
  // it (platform/dock.h) and the profile taken as the Dock would take it;
  // the tile size within half a pixel. A tile size absent or unreadable
  // there is not the profile's, so an unreadable file holds no profile
  // whose tile size can be set.
  static bool isStored(const DockProfile& profile);

  // Whether both CoreDockGetTileSize and CoreDockSetTileSize can be found:
  // the condition for offering or starting a fitting.
  static bool hasTileSizeFunctions();
  // Calls CoreDockSetTileSize twice with (1, size), as the Dock takes a
  // new size reliably only then; nothing when it is missing.
  static void setTileSize(float size);

  // {"tileSize":…,"autoHide":…,"orientation":…,"pinning":…,"magnification":…};
  // none when the tile size is not a finite number, which JSON cannot hold.
  std::optional<std::string> toJSON() const;
  // All five keys with values of their types that the Dock takes, else none.
  static std::optional<DockProfile> fromJSON(const std::string& json);
};

}  // namespace strandle
