// The system Dock's tiles in its Accessibility tree: one tile per pinned
// app, per running app that is not pinned, and the Trash, laid out left to
// right in its tile list. An application tile carries its bundle's URL and,
// while the app shows a badge, the badge as its status label; while the app
// bounces, its tile hops between a quarter and a half of its height above
// the resting line. A tile is the same element for as long as the Dock
// runs; a restarted Dock has new ones.

#include <algorithm>
#include <cmath>

#include "base/time.h"
#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

namespace {

constexpr double kHopPeriod = 0.6;  // seconds per hop
constexpr const char* kTrashSubrole = "AXTrashDockItem";

// The tiles' bundles in order; "" stands for the Trash.
std::vector<std::string> tileBundles(const DockState& dock,
                                     const std::map<std::string, AppState>& apps) {
  std::vector<std::string> out = dock.persistentApps;
  std::vector<const AppState*> running;
  for (const auto& [bundle, a] : apps) {
    if (!a.running || a.policy != platform::ActivationPolicy::regular) continue;
    if (bundle == platform::dock::kBundleIdentifier) continue;
    if (std::find(out.begin(), out.end(), bundle) != out.end()) continue;
    running.push_back(&a);
  }
  std::stable_sort(running.begin(), running.end(), [](const AppState* x, const AppState* y) {
    return x->launchDate < y->launchDate;
  });
  for (const AppState* a : running) out.push_back(a->bundle);
  out.push_back("");
  return out;
}

}  // namespace

std::uint64_t SimulatedMac::dockTileToken(const std::string& key) const {
  auto [it, added] = dockTileTokens_.try_emplace(key, nextDockTileToken_);
  if (added) ++nextDockTileToken_;
  return it->second;
}

std::vector<SimulatedMac::DockTile> SimulatedMac::dockTiles() const {
  std::vector<DockTile> tiles;
  const auto list = dockListFrame();
  if (!list) return tiles;
  const double tile = std::round(dock_.tileSize);
  const auto bundles = tileBundles(dock_, apps_);
  const double phase = std::abs(std::sin(M_PI * base::mediaTime() / kHopPeriod));
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    // The Trash sits after a divider's worth of space.
    const double slot = static_cast<double>(i) + (bundles[i].empty() ? 1 : 0);
    base::Rect frame{list->minX() + 8 + slot * tile, list->minY() + 10, tile, tile};
    if (!bundles[i].empty() && dock_.bouncing.count(bundles[i]))
      frame = frame.offsetBy(0, -tile * (0.25 + 0.25 * phase));
    tiles.push_back({dockTileToken(bundles[i]), bundles[i], frame});
  }
  return tiles;
}

std::optional<platform::AXResult<platform::AXValue>> SimulatedMac::dockTileAttribute(
    const platform::AXElement& element, const std::string& attribute) const {
  using platform::AXError;
  using platform::AXResult;
  using platform::AXValue;
  namespace ax = platform::ax;
  bool isTile = false;
  for (const auto& [key, token] : dockTileTokens_) isTile = isTile || token == element.token;
  if (!isTile) return std::nullopt;
  const auto tiles = dockTiles();
  const auto it = std::find_if(tiles.begin(), tiles.end(),
                               [&](const DockTile& t) { return t.token == element.token; });
  if (it == tiles.end()) return AXResult<AXValue>{AXError::invalidUIElement, {}};
  const DockTile& t = *it;
  const bool trash = t.bundle.empty();
  const auto a = apps_.find(t.bundle);
  const std::string path = trash              ? home_ + "/.Trash"
                           : a != apps_.end() ? a->second.path
                                              : "/Applications/" + t.bundle + ".app";
  auto ok = [](AXValue v) { return AXResult<AXValue>{AXError::success, std::move(v)}; };
  if (attribute == ax::kRole) return ok(AXValue(ax::kDockItemRole));
  if (attribute == ax::kSubrole)
    return ok(AXValue(trash ? kTrashSubrole : ax::kApplicationDockItemSubrole));
  if (attribute == ax::kTitle)
    return ok(AXValue(trash ? std::string("Trash") : a != apps_.end() ? a->second.name : t.bundle));
  if (attribute == ax::kURL) return ok(AXValue(AXValue::URL{fileSystem_->fileURLString(path)}));
  if (attribute == ax::kStatusLabel) {
    const auto badge = dock_.badges.find(t.bundle);
    if (trash || badge == dock_.badges.end()) return AXResult<AXValue>{AXError::noValue, {}};
    return ok(AXValue(badge->second));
  }
  if (attribute == ax::kFrame) return ok(AXValue(t.frame));
  if (attribute == ax::kPosition) return ok(AXValue(t.frame.origin));
  if (attribute == ax::kSize) return ok(AXValue(t.frame.size));
  if (attribute == ax::kChildren) return ok(AXValue::elements({}));
  return AXResult<AXValue>{AXError::attributeUnsupported, {}};
}

}  // namespace sim
