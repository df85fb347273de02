// The system Dock's tile list in its Accessibility tree, and the Dock's own
// slides: the list drops below the bottom edge of its display when that
// display shows a full-screen Space, and rises again when a desktop comes
// back. The list's frame is worked out from the media clock whenever it is
// read, so a slide needs no timer of its own.

#include <algorithm>
#include <cmath>

#include "base/time.h"
#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

namespace {

// The token of the Dock's tile list within the Dock's process.
constexpr std::uint64_t kDockListToken = 5;

double easeInOut(double t) {
  return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

}  // namespace

double SimulatedMac::dockDrop() const {
  if (dockSlide_.duration <= 0) return dockSlide_.to;
  const double t =
      std::clamp((base::mediaTime() - dockSlide_.start) / dockSlide_.duration, 0.0, 1.0);
  return dockSlide_.from + (dockSlide_.to - dockSlide_.from) * easeInOut(t);
}

void SimulatedMac::slideDock(bool down, double duration) {
  const double from = dockDrop();
  dockSlide_ = {base::mediaTime(), from, down ? 1.0 : 0.0, std::max(0.0, duration)};
}

void SimulatedMac::dockFollowsSpace() {
  if (displays_.empty()) return;
  const DisplayState& d = dockDisplay();
  bool fullScreen = false;
  for (const auto& s : d.spaces)
    if (s.id == d.current) fullScreen = s.type == 4;
  const double target = fullScreen ? 1.0 : 0.0;
  if (dockSlide_.to != target) slideDock(fullScreen);
}

std::optional<base::Rect> SimulatedMac::dockListFrame() const {
  if (displays_.empty() || !dock_.pid) return std::nullopt;
  const base::Rect screen = dockDisplay().frame;
  const double tile = std::round(dock_.tileSize);
  const double height = tile + 20;
  // The app tiles, a divider's worth and the Trash.
  std::size_t apps = dock_.persistentApps.size();
  for (const auto& [bundle, a] : apps_)
    if (a.running && a.policy == platform::ActivationPolicy::regular &&
        bundle != platform::dock::kBundleIdentifier &&
        std::find(dock_.persistentApps.begin(), dock_.persistentApps.end(), bundle) ==
            dock_.persistentApps.end())
      ++apps;
  const double drop = dock_.autoHide ? 1.0 : dockDrop();
  if (dock_.orientation == platform::dock::kOrientationLeft ||
      dock_.orientation == platform::dock::kOrientationRight) {
    // Upright along its edge; it leaves sideways.
    const double length = std::min(screen.height(), (apps + 2) * tile + 16);
    const double x = dock_.orientation == platform::dock::kOrientationLeft
                         ? screen.minX() - drop * height
                         : screen.maxX() - height + drop * height;
    return base::Rect{x, screen.midY() - length / 2, height, length};
  }
  const double width = std::min(screen.width(), (apps + 2) * tile + 16);
  return base::Rect{screen.midX() - width / 2, screen.maxY() - height + drop * height, width,
                    height};
}

std::optional<platform::AXResult<platform::AXValue>> SimulatedMac::dockAttribute(
    const platform::AXElement& element, const std::string& attribute) const {
  using platform::AXError;
  using platform::AXValue;
  namespace ax = platform::ax;
  if (!dock_.pid || element.pid != dock_.pid) return std::nullopt;
  if (element.token == SimAccessibility::kApplicationToken) {
    if (attribute == ax::kChildren)
      return platform::AXResult<AXValue>{AXError::success,
                                         AXValue::elements({{dock_.pid, kDockListToken}})};
    return std::nullopt;
  }
  if (auto tile = dockTileAttribute(element, attribute)) return tile;
  if (element.token != kDockListToken) return std::nullopt;
  const auto frame = dockListFrame();
  if (!frame) return platform::AXResult<AXValue>{AXError::invalidUIElement, {}};
  if (attribute == ax::kRole)
    return platform::AXResult<AXValue>{AXError::success, AXValue(ax::kListRole)};
  if (attribute == ax::kFrame)
    return platform::AXResult<AXValue>{AXError::success, AXValue(*frame)};
  if (attribute == ax::kPosition)
    return platform::AXResult<AXValue>{AXError::success, AXValue(frame->origin)};
  if (attribute == ax::kSize)
    return platform::AXResult<AXValue>{AXError::success, AXValue(frame->size)};
  if (attribute == ax::kChildren) {
    std::vector<platform::AXElement> tiles;
    for (const auto& tile : dockTiles()) tiles.push_back({dock_.pid, tile.token});
    return platform::AXResult<AXValue>{AXError::success, AXValue::elements(tiles)};
  }
  return platform::AXResult<AXValue>{AXError::attributeUnsupported, {}};
}

}  // namespace sim
