/*
 * Turns a size scale and stored preference values into Dock settings, with a fixed fallback for
 * values it cannot use.
 */
#include <algorithm>
#include <cmath>

#include "platform/dock.h"
#include "platform/preferences.h"

namespace platform::dock {

double tilePixels(double scale) {
  // Scale 0 gives 15.75, raised to 16; scale 1 gives 127.75, within the range.
  return std::clamp(scale * 112.0 + 15.75, kSmallestTilePixels, kLargestTilePixels);
}

std::optional<double> storedTilePixels(const std::optional<PlistValue>& value) {
  if (!value) return std::nullopt;
  const auto pixels = preferenceNumber(*value);
  // NaN would pass through clamp unchanged and infinity would become an end size.
  if (!pixels || !std::isfinite(*pixels)) return std::nullopt;
  return std::clamp(*pixels, kSmallestTilePixels, kLargestTilePixels);
}

bool storedSwitch(const std::optional<PlistValue>& value) {
  return value && preferenceBoolean(*value).value_or(false);
}

std::int32_t storedOrientation(const std::optional<PlistValue>& value) {
  const auto text = value ? value->string() : std::nullopt;
  if (text == "left") return kOrientationLeft;
  if (text == "right") return kOrientationRight;
  return kOrientationBottom;
}

}  // namespace platform::dock
