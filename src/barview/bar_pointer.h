#pragma once
// Follows the pointer near the bars, whether or not the program is active.
// A global and a local monitor see every pointer move and drag on the whole
// screen; each one counts in the diagnostics' pointer-move counter, and a
// move within a bar's frame or the 40 points above it updates the last
// position near a bar, a smoothed pointer speed and the glow's scale (which
// shrinks while the pointer moves fast and grows back 0.08 s after it
// stops), and is handed to `onMoveNear`. `isNear` says whether the last
// move was near a bar; `location` keeps the last near position after the
// pointer leaves.
//
// One instance lives for the life of the process, shared: the application
// controller makes it (`make`) and sets `barFrames` and `onMoveNear` when it
// starts, and each pending settle task holds it until that task ends, while
// the monitors' handlers hold it weakly. Positions and frames are in screen
// coordinates (origin at the bottom left of the main screen).
//
// Main thread only: the handlers, the settle task and the glow run there
// (the handlers and the making check it), and when the last reference goes
// away on another thread the model is destroyed on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/task.h"
#include "base/time.h"
#include "platform/events.h"
#include "system/diagnostics.h"

namespace strandle {

// Pointer events handled since the diagnostics' last summary, near a bar or not.
inline std::int64_t& pointerMoveCount() {
  return Diagnostics::pointerMoves();
}

class BarPointer : public std::enable_shared_from_this<BarPointer> {
 public:
  // The previous move near a bar, with its time in seconds of system uptime.
  struct Move {
    base::Point point;
    double time = 0;
  };

  // How far above a bar's top edge the pointer still counts as near.
  static constexpr double kNearZone = 40;
  // How long after the last move near a bar the speed falls back to 0.
  static constexpr base::Seconds kSettleDelay{0.08};

  // Makes the model at its start values, then installs the monitors; they
  // stay for the life of the object.
  static std::shared_ptr<BarPointer> make();
  ~BarPointer();
  BarPointer(const BarPointer&) = delete;
  BarPointer& operator=(const BarPointer&) = delete;

  // The pointer at the last move near a bar; (0, 0) until the first.
  base::Observable<base::Point> location{base::Point{0, 0}};
  // The last handled move was within a bar's frame grown 40 points upward.
  base::Observable<bool> isNear{false};
  // The glow's scale, 0.45 to 1 in steps of 0.05.
  base::Observable<double> scale{1.0};

  // The frames of the shown bars; none until the application controller says.
  std::function<std::vector<base::Rect>()> barFrames = [] { return std::vector<base::Rect>{}; };
  // Called with the pointer's position on every move near a bar.
  std::function<void(base::Point)> onMoveNear = [](base::Point) {};

  std::vector<std::unique_ptr<platform::EventMonitor>> monitors;
  std::optional<Move> lastMove;
  double speed = 0;  // points per second, smoothed
  // The pending reset of the speed once the pointer rests: each move near a
  // bar cancels it and starts another.
  std::optional<base::TaskHandle<void>> settle;

 private:
  BarPointer() = default;
  void installMonitors();
  void handleMove();
  void updateSpeed(base::Point p);
  void updateScale(double v);
  // Holds the model until it ends, so a rest always settles the speed.
  static base::Task<void> settleAfterRest(std::shared_ptr<BarPointer> self);
};

}  // namespace strandle
