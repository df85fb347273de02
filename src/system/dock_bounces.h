#pragma once
// Which running apps bounce in the system Dock right now. An app that asks
// for attention lifts its Dock tile; the walk measures the frames of the
// running apps' tiles, calls a tile lifted when its top edge stands more
// than 2 points above the resting line of the full-height tiles, confirms a
// lift by a second measurement, and discards the whole answer when the
// Dock's list moved in between. Tiles are identified (subrole, URL, bundle)
// once and then known by their element alone, in one record shared by the
// process behind a lock that the caller holds for a whole walk.
//
// The model polls `poll` every 0.25 s from a detached task at utility
// priority, never two at once.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/lock.h"
#include "platform/accessibility.h"

namespace strandle {

class DockBounces {
 public:
  DockBounces() = delete;

  static constexpr double kLift = 2.0;
  static constexpr double kFullHeight = 1.0;

  struct Known {
    // The children of the Dock's application element (its tile lists).
    std::vector<platform::AXElement> lists;
    // Each identified tile's bundle identifier; "" for a tile that is no
    // application tile or whose bundle has no identifier.
    std::map<platform::AXElement, std::string> apps;
  };

  // The process's one record and its lock.
  struct Shared {
    base::UnfairLock lock;
    Known known;
  };
  static Shared& known();

  struct Measured {
    std::string bundle;
    base::Rect frame;  // Accessibility coordinates, y down
  };
  struct Candidate {
    std::string bundle;
    platform::AXElement tile;
  };

  // The running apps (by bundle identifier) whose tile is lifted. Call with
  // the lock of `known()` held for the whole call.
  static std::set<std::string> bouncingApps(Known& known, const std::set<std::string>& running);
  static std::optional<platform::AXElement> dockApplication();
  // The candidates' frames in their order, leaving out unreadable ones.
  static std::vector<Measured> tileFrames(const std::vector<Candidate>& candidates);
  static std::set<std::string> liftedTiles(const std::vector<Measured>& measured);

  // The model's poll: empty without Accessibility trust (nothing is read),
  // else the walk under the lock.
  static std::set<std::string> poll(const std::set<std::string>& running);
};

}  // namespace strandle
