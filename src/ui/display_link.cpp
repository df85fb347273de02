/*
 * Calls back once per frame by posting one delayed task at a time to the scheduler's main thread,
 * each run posting the next. The timing state is shared and tasks hold it only weakly, so a task
 * left in the scheduler cannot reach a destroyed link. Pausing and invalidating both cancel the
 * pending task.
 */
#include "ui/display_link.h"

#include <cmath>

#include "base/scheduler.h"
#include "base/time.h"

namespace ui {

struct DisplayLink::State : std::enable_shared_from_this<State> {
  double frame = 1.0 / 60;
  std::function<void(const DisplayLink&)> callback;
  const DisplayLink* owner = nullptr;
  bool paused = false;
  bool valid = true;
  double timestamp = 0;
  base::EventId pending = 0;
  bool scheduled = false;

  void schedule() {
    if (!valid || paused || scheduled || !base::Scheduler::isInstalled()) return;
    auto& s = base::Scheduler::current();
    // At 60 fps a clock reading of 0.0499999999 is 2.999999994 frames; the 1e-3 lifts it over 3,
    // so the next fire is frame 4 (about 0.0667), not frame 3 again.
    const double now = base::mediaTime();
    // The next frame boundary strictly after now.
    // The next frame boundary after now; a fire a hair early (the clock counts
    // whole nanoseconds) still counts as its own frame.
    const double next = (std::floor(now / frame + 1e-3) + 1) * frame;
    std::weak_ptr<State> weak = weak_from_this();
    scheduled = true;
    pending = s.post(
        s.mainThread(),
        [weak, next] {
          // Holding self keeps the state and its callback alive even if the callback destroys the
          // link.
          auto self = weak.lock();
          if (!self) return;
          self->scheduled = false;
          if (!self->valid || self->paused) return;
          self->timestamp = next;
          // Posted before the callback, so a callback that pauses or invalidates the link cancels
          // the next frame too.
          self->schedule();
          if (self->callback && self->owner) self->callback(*self->owner);
        },
        base::Seconds(std::max(0.0, next - now)));
  }
  void unschedule() {
    if (scheduled && base::Scheduler::isInstalled()) base::Scheduler::current().cancel(pending);
    scheduled = false;
  }
};

DisplayLink::DisplayLink(double fps, std::function<void(const DisplayLink&)> callback)
    : state_(std::make_shared<State>()) {
  // Zero, negative or NaN rates fall back to 60.
  state_->frame = 1.0 / (fps > 0 ? fps : 60);
  state_->callback = std::move(callback);
  state_->owner = this;
  state_->schedule();
}

DisplayLink::~DisplayLink() {
  invalidate();
}

bool DisplayLink::isPaused() const {
  return state_->paused;
}

void DisplayLink::setPaused(bool paused) {
  state_->paused = paused;
  if (paused)
    state_->unschedule();
  else
    state_->schedule();
}

void DisplayLink::invalidate() {
  state_->valid = false;
  state_->unschedule();
}

bool DisplayLink::isValid() const {
  return state_->valid;
}

double DisplayLink::duration() const {
  return state_->frame;
}
double DisplayLink::timestamp() const {
  return state_->timestamp;
}
double DisplayLink::targetTimestamp() const {
  return state_->timestamp + state_->frame;
}

}  // namespace ui
