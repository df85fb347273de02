#pragma once
// The alpha of one window, animated the way an animation group does it with
// the window's animator: from the alpha the window shows now to a target
// over a duration, on every frame of the screen the window stands on, on the
// platform's default curve. A new animation takes over from the alpha shown
// at that moment. The group's completion runs on the main thread once its
// duration is up, whether or not a later animation took the alpha over; it
// is not run once the animator is gone.

#include <functional>
#include <memory>

namespace ui {

class Window;

class WindowFade {
 public:
  // The window must outlive the animator.
  explicit WindowFade(Window& window);
  ~WindowFade();
  WindowFade(const WindowFade&) = delete;
  WindowFade& operator=(const WindowFade&) = delete;

  void animateAlpha(double target, double duration, std::function<void()> completion = nullptr);
  // Whether the alpha is still on its way.
  bool isRunning() const;
  // Where the running animation ends (the window's alpha when none runs).
  double targetAlpha() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace ui
