// The Dock on a Mac with several displays: it lives on one display at a
// time (its strip, its window and its tiles are there). When the pointer
// rests at the bottom edge of another display, the Dock slides down out of
// its display, moves and slides up on the new one; the strip it reserves
// follows once it settled there. A Dock on a side stays where it is.

#include <cmath>

#include "base/scheduler.h"
#include "sim/mac.h"

namespace sim {

namespace {

// How near the bottom edge (points) the pointer counts as resting on it.
constexpr double kEdge = 1.0;

}  // namespace

const DisplayState& SimulatedMac::dockDisplay() const {
  for (const auto& d : displays_)
    if (d.id == dock_.display) return d;
  return displays_.front();
}

void SimulatedMac::dockFollowsPointer() {
  if (displays_.empty() || !dock_.pid) return;
  auto& s = base::Scheduler::current();
  std::uint32_t target = 0;
  if (dock_.orientation == platform::dock::kOrientationBottom) {
    const base::Point global{pointer_.x, mainHeight() - pointer_.y};
    for (const auto& d : displays_)
      if (global.x >= d.frame.minX() && global.x < d.frame.maxX() &&
          std::abs(global.y - d.frame.maxY()) <= kEdge)
        target = d.id;
  }
  if (target == dockMoveTarget_ && dockMoveEvent_ && s.isPending(*dockMoveEvent_)) return;
  if (dockMoveEvent_) s.cancel(*dockMoveEvent_);
  dockMoveEvent_.reset();
  dockMoveTarget_ = target;
  if (!target || target == dockDisplay().id) return;
  dockMoveEvent_ = s.post(
      s.mainThread(),
      [this, alive = std::weak_ptr<bool>(alive_), target] {
        if (!alive.lock()) return;
        dockMoveEvent_.reset();
        moveDockTo(target);
      },
      base::Seconds(kDockMoveDwell));
}

void SimulatedMac::moveDockTo(std::uint32_t display) {
  if (display == dockDisplay().id) return;
  // Down out of the old display, then up on the new one.
  slideDock(true, kDockSlideDuration);
  onMain(
      [this, display] {
        bool connected = false;
        for (const auto& d : displays_) connected = connected || d.id == display;
        if (!connected) return;
        dock_.display = display;
        dockSlide_ = {base::mediaTime(), 1.0, 1.0, 0};
        dockFollowsSpace();
        scheduleStripUpdate();
      },
      base::Seconds(kDockSlideDuration));
}

}  // namespace sim
