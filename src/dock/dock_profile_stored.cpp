// What the Dock keeps of its settings in its own preference domain: the
// running Dock may hold a profile that it could not store (its preferences
// file broken or out of reach), and a restarted Dock reads only what is
// stored.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "dock/dock_profile.h"
#include "platform/dock.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/private_functions.h"

namespace strandle {

namespace {

// A Boolean as the preferences system reads one: a Boolean, a number
// (non-zero is on) or the text "YES"/"true"/"NO"/"false". An absent value is
// off, as the Dock starts without it.
std::optional<bool> storedBoolean(const std::optional<platform::PlistValue>& value) {
  if (!value) return false;
  if (value->isBool()) return value->boolean();
  if (const auto n = value->real()) return *n != 0;
  if (const auto text = value->string()) {
    std::string t = *text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t == "yes" || t == "true") return true;
    if (t == "no" || t == "false") return false;
  }
  return std::nullopt;
}

// The edge as the Dock writes it; absent is the bottom.
std::optional<std::int32_t> storedOrientation(const std::optional<platform::PlistValue>& value) {
  if (!value) return DockProfile::kBottom;
  const auto text = value->string();
  if (!text) return std::nullopt;
  if (*text == "bottom") return DockProfile::kBottom;
  if (*text == "left") return DockProfile::kLeft;
  if (*text == "right") return DockProfile::kRight;
  return std::nullopt;
}

}  // namespace

bool DockProfile::isStored(const DockProfile& profile) {
  auto& mac = platform::Platform::current();
  auto& preferences = mac.preferences();
  auto& table = mac.symbols();
  namespace dock = platform::dock;
  namespace sym = platform::sym;
  // Read afresh: what the Dock wrote, not what this process last saw.
  preferences.appSynchronize(dock::kDomain);
  const auto read = [&](const char* key) { return preferences.copyAppValue(key, dock::kDomain); };

  // Pixels, 16 to 128; a size never stored is not the profile's.
  bool tile = !table.has(sym::CoreDockSetTileSize);
  if (const auto stored = read(dock::kTileSize); stored && !tile) {
    const double wanted = std::clamp(profile.tileSize * 112.0 + 15.75, 16.0, 128.0);
    if (const auto pixels = stored->real()) tile = std::abs(*pixels - wanted) <= 0.5;
  }
  const bool hide = !table.has(sym::CoreDockSetAutoHideEnabled) ||
                    storedBoolean(read(dock::kAutoHide)) == profile.autoHide;
  // The place along the edge is not compared: the Dock keeps it in a form
  // of its own, or not at all.
  const bool edge = !table.has(sym::CoreDockSetOrientationAndPinning) ||
                    storedOrientation(read(dock::kOrientation)) == profile.orientation;
  const bool magnify = !table.has(sym::CoreDockSetMagnificationEnabled) ||
                       storedBoolean(read(dock::kMagnification)) == profile.magnification;
  return tile && hide && edge && magnify;
}

}  // namespace strandle
