/*
 * Moves a window's alpha along an eased curve, with one `State` shared by two callbacks. The
 * display link's callback runs `tick()`, which works out the alpha from the time elapsed, not from
 * frames counted. A block queued on the main thread for the end of the duration settles the final
 * value and runs the completion. Both hold the state weakly, so neither reaches for the window
 * once the animator is gone.
 */
#include "ui/window_fade.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/dispatch.h"
#include "base/time.h"
#include "ui/display_link.h"
#include "ui/screen_refresh.h"
#include "ui/timing.h"
#include "ui/window.h"

namespace ui {

struct WindowFade::State {
  Window* window;
  double from = 0, to = 0;
  base::Instant start{};
  double duration = 0;
  bool running = false;
  int generation = 0;
  // Steps the alpha on every frame of the screen the window stands on.
  std::unique_ptr<DisplayLink> frames;

  void tick() {
    const double elapsed = (base::continuousNow() - start).count();
    const double t = duration > 0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0;
    // With `from` 0.2 and `to` 1.0, a curve value of 0.5 gives 0.2 + 0.8 * 0.5 = 0.6.
    window->setAlphaValue(from + (to - from) * TimingFunction::defaultCurve()(t));
    if (t >= 1) stop();
  }
  void stop() {
    running = false;
    frames.reset();
  }
};

WindowFade::WindowFade(Window& window) : state_(std::make_shared<State>()) {
  state_->window = &window;
  state_->from = state_->to = window.alphaValue();
}

WindowFade::~WindowFade() {
  state_->stop();
}

void WindowFade::animateAlpha(double target, double duration, std::function<void()> completion) {
  State& s = *state_;
  s.stop();
  s.from = s.window->alphaValue();
  s.to = target;
  s.start = base::continuousNow();
  s.duration = duration;
  s.running = true;
  const int generation = ++s.generation;
  std::weak_ptr<State> weak = state_;
  s.frames = std::make_unique<DisplayLink>(framesPerSecondOf(s.window->frame()),
                                           [weak](const DisplayLink&) {
                                             if (auto state = weak.lock()) state->tick();
                                           });
  // With no duration `tick()` takes t as 1, so the window has its target alpha before this call
  // returns; the completion still waits for the main queue.
  if (duration <= 0) s.tick();
  // The group ends on time: the alpha is at its target when the completion runs.
  base::DispatchQueue::main().asyncAfter(base::Seconds(std::max(duration, 0.0)),
                                         [weak, generation, completion = std::move(completion)] {
                                           auto state = weak.lock();
                                           if (!state) return;
                                           // A block whose fade was replaced finds a higher
                                           // generation, say 2 against its own 1, and leaves the
                                           // newer fade alone; its completion still runs below.
                                           if (state->generation == generation && state->running) {
                                             state->window->setAlphaValue(state->to);
                                             state->stop();
                                           }
                                           if (completion) completion();
                                         });
}

bool WindowFade::isRunning() const {
  return state_->running;
}

double WindowFade::targetAlpha() const {
  return state_->running ? state_->to : state_->window->alphaValue();
}

}  // namespace ui
