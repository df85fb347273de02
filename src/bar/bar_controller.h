#pragma once
// The program's bars, one per screen along its bottom edge. For now it
// keeps what the application shell sets and calls: the height, whether the
// bar mode holds, rebuilding the bars' frames for the screens, taking them
// down and re-applying the look. The panels, their visibility and slides
// come with the bars themselves.

#include "base/geometry.h"
#include "system/full_screen_state.h"

namespace strandle {

class AppController;
class DockStore;

class BarController {
 public:
  BarController(DockStore& store, AppController& app);
  BarController(const BarController&) = delete;
  BarController& operator=(const BarController&) = delete;

  // The bar height in points.
  double height = 64;
  // The bar mode is active and the bars are meant to be up.
  bool isShown = false;

  // Lays one bar along the bottom of every screen.
  void rebuild();
  // Takes every bar down.
  void hideAll();
  // Copies the look onto every bar.
  void applyLook();

  void updateVisibility() {}
  void updateEdgeMonitor() {}
  void fullScreenChanged(const FullScreenState& /*state*/) {}
  void frontWindowFills(const base::Rect& /*screen*/) {}
  void frontWindowShrinks(const base::Rect& /*screen*/) {}

 private:
  DockStore& store_;
  [[maybe_unused]] AppController& app_;
};

}  // namespace strandle
