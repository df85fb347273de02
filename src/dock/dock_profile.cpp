/*
 * Reads the Dock's settings into a DockProfile, sets the ones that differ from a wanted profile,
 * and checks whether the Dock holds them. Reading, applying and checking each begin with
 * Getters::find() and stop when it finds nothing, so no comparison is made against half-read
 * settings. Setters are looked up one by one instead, and a missing one costs only its own
 * setting. Nothing is cached: functions and settings are fetched again on each call.
 */
#include "dock/dock_profile.h"

#include <cmath>
#include <functional>

#include "platform/dock.h"
#include "platform/platform.h"
#include "platform/private_functions.h"

namespace strandle {

namespace {

platform::SymbolTable& symbols() {
  return platform::Platform::current().symbols();
}

// The four getters, looked up in this order; the first one missing ends the
// lookup, so the ones after it are not looked up.
struct Getters {
  std::function<float()> tileSize;
  std::function<bool()> autoHide;
  std::function<void(std::int32_t*, std::int32_t*)> orientationAndPinning;
  std::function<bool()> magnification;

  static std::optional<Getters> find() {
    auto& table = symbols();
    auto tile = table.lookup(platform::sym::CoreDockGetTileSize);
    if (!tile) return std::nullopt;
    auto hide = table.lookup(platform::sym::CoreDockGetAutoHideEnabled);
    if (!hide) return std::nullopt;
    auto orientation = table.lookup(platform::sym::CoreDockGetOrientationAndPinning);
    if (!orientation) return std::nullopt;
    auto magnify = table.lookup(platform::sym::CoreDockIsMagnificationEnabled);
    if (!magnify) return std::nullopt;
    return Getters{std::move(*tile), std::move(*hide), std::move(*orientation),
                   std::move(*magnify)};
  }

  // Calls the four functions without testing them, which works because find() returns either a
  // full set or none.
  DockProfile read() const {
    DockProfile profile;
    // Zero is none of the three known edges, so if the getter writes nothing the profile fails
    // isValid().
    std::int32_t orientation = 0;
    std::int32_t pinning = 0;
    orientationAndPinning(&orientation, &pinning);
    profile.orientation = orientation;
    profile.pinning = pinning;
    profile.tileSize = tileSize();
    profile.autoHide = autoHide();
    profile.magnification = magnification();
    return profile;
  }
};

}  // namespace

std::optional<DockProfile> DockProfile::current() {
  const auto getters = Getters::find();
  if (!getters) return std::nullopt;
  return getters->read();
}

bool DockProfile::isValid() const {
  const bool edge = orientation == kBottom || orientation == kLeft || orientation == kRight;
  // The limits come from dockTileScale: (1.25 - 16) / 112 is about -0.132 and (128.25 - 16) / 112
  // about 1.002, so a size of 1.0 passes and 1.01 does not.
  return edge && pinning >= 0 && pinning <= kLastPinning && std::isfinite(tileSize) &&
         tileSize >= kSmallestTileSize && tileSize <= kLargestTileSize;
}

void DockProfile::apply(const DockProfile& profile) {
  const auto getters = Getters::find();
  if (!getters) return;
  const DockProfile now = getters->read();
  auto& table = symbols();
  // On a scale where 112 px span 1, 0.002 is roughly 0.22 px: float noise is ignored, while a
  // change of one pixel (about 0.009) is still set.
  if (std::abs(now.tileSize - profile.tileSize) > 0.002f) setTileSize(profile.tileSize);
  if (profile.autoHide != now.autoHide)
    if (auto set = table.lookup(platform::sym::CoreDockSetAutoHideEnabled))
      (*set)(profile.autoHide);
  // One setter takes both values, so a change in either sends both.
  if (profile.orientation != now.orientation || profile.pinning != now.pinning)
    if (auto set = table.lookup(platform::sym::CoreDockSetOrientationAndPinning))
      (*set)(profile.orientation, profile.pinning);
  if (profile.magnification != now.magnification)
    if (auto set = table.lookup(platform::sym::CoreDockSetMagnificationEnabled))
      (*set)(profile.magnification);
}

bool DockProfile::holds(const DockProfile& profile) {
  const auto getters = Getters::find();
  if (!getters) return false;
  const DockProfile now = getters->read();
  auto& table = symbols();
  namespace sym = platform::sym;
  // The Dock keeps its tile size in pixels, 16 to 128: within half a pixel
  // of what it makes of the size asked for (1 px is its 16), it holds it.
  const bool tile = std::abs(platform::dock::tilePixels(now.tileSize) -
                             platform::dock::tilePixels(profile.tileSize)) <= 0.5 ||
                    !table.has(sym::CoreDockSetTileSize);
  // A missing setter counts as a match, since apply() could not have changed that setting either.
  const bool hide = now.autoHide == profile.autoHide || !table.has(sym::CoreDockSetAutoHideEnabled);
  const bool edge = (now.orientation == profile.orientation && now.pinning == profile.pinning) ||
                    !table.has(sym::CoreDockSetOrientationAndPinning);
  const bool magnify = now.magnification == profile.magnification ||
                       !table.has(sym::CoreDockSetMagnificationEnabled);
  return tile && hide && edge && magnify;
}

bool DockProfile::hasTileSizeFunctions() {
  auto& table = symbols();
  return table.has(platform::sym::CoreDockGetTileSize) &&
         table.has(platform::sym::CoreDockSetTileSize);
}

// Needs only its own setter, so it still works when a getter is missing and apply() would do
// nothing.
void DockProfile::setTileSize(float size) {
  const auto set = symbols().lookup(platform::sym::CoreDockSetTileSize);
  if (!set) return;
  (*set)(1, size);
  (*set)(1, size);
}

}  // namespace strandle
