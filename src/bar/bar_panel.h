#pragma once
// The window of one bar: a borderless panel that never activates the program
// and never becomes key or main, one window level above the system Dock, on
// every Space and next to full-screen windows, out of the window cycle and of
// Mission Control's rearranging. The bar controller gives it its frame and
// content and moves it; the panel keeps only the two fields its slides need.
// Main thread only: the bar controller makes it so that it is released on
// the main thread, wherever its last reference goes.

#include "ui/window.h"

namespace strandle {

// The system Dock's window level; the bars sit just above it.
int dockLevel();

class BarPanel : public ui::Window {
 public:
  // Can join all Spaces, stationary, ignores the window cycle, full-screen auxiliary.
  static constexpr std::uint64_t kCollectionBehavior = 337;
  // No system animation when shown or ordered out.
  static constexpr int kAnimationBehaviorNone = 2;

  BarPanel();

  // Whether the bar is meant to be on screen now: the last wish a slide was
  // given. A new panel is wanted before it was ever shown.
  bool isWanted = true;
  // Slides started on this panel; a slide's completion acts only while the
  // count is still the one it started with.
  int animationCount = 0;

  bool canBecomeKeyWindow() const override;
  bool canBecomeMainWindow() const override;
};

}  // namespace strandle
