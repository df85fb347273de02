#pragma once
// Fits the system Dock's tile size so that the strip it reserves at the
// bottom of the screen has a target height. The Dock gives no formula from
// tile size to strip height, so the fitting sets a first estimate, measures
// the strip after 0.7 s, and nudges the size by the whole points it is off,
// for at most four corrections. `DockFit` is the decision of each pass;
// `fitDock` runs it as a task on the main thread.

#include <optional>

#include "base/task.h"
#include "dock/dock_profile.h"

namespace strandle {

class DockFit {
 public:
  // What a pass decided: set the Dock to `apply` (when present); when `done`,
  // the fitting ends with `result` (pixels).
  struct Step {
    std::optional<double> apply;
    bool done = false;
    double result = 0;
  };

  explicit DockFit(double target);

  double target() const { return target_; }
  double firstSize() const { return first_; }
  // The tile size last applied, in pixels.
  double size() const { return size_; }
  int nudges() const { return nudges_; }

  // One pass, given the tallest Dock strip measured (none: no strip at all).
  Step next(std::optional<double> strip);

 private:
  double target_;
  double first_;
  double size_;
  int nudges_ = 0;
  double lastStrip_ = 0;
  bool firstPass_ = true;
};

// The fitting as a task on the main thread: sets the first estimate, then
// waits 0.7 s, measures and corrects until the strip fits. Returns the tile
// size it ended with on the Dock's 0-to-1 scale. Cancelled, it sets nothing
// more and returns at the end of the current wait.
base::Task<float> fitDockTiles(double target);

}  // namespace strandle
