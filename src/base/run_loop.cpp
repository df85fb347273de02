/*
 * Builds timers, performed blocks, wake observers and named threads on the scheduler's event
 * queue. Both timer handles share one state and one arming step, and a timer has at most one fire
 * queued at a time. They differ in ownership: a Timer owns the state, while a KeptTimer refers to
 * it weakly and the queued fire keeps it alive. Queuing work needs an installed scheduler, but
 * destructors also run without one.
 */
#include "base/run_loop.h"

#include <utility>

namespace base {

struct Timer::State {
  ThreadId thread = 0;
  Seconds interval{0};
  bool repeats = false;
  bool valid = true;
  // 0 while no fire is queued.
  EventId pending = 0;
  std::function<void()> block;
  // Held by its queued fire rather than by a handle.
  bool keptByRunLoop = false;
};

namespace {

// A timer with a handle is owned by the handle, and its queued fire holds it
// weakly; one that the run loop keeps is held by its queued fire.
void arm(const std::shared_ptr<Timer::State>& state, Seconds in) {
  auto fire = [](const std::shared_ptr<Timer::State>& s) {
    if (!s || !s->valid) return;
    s->pending = 0;
    if (s->repeats) {
      // Queued before the block runs, so the block can stop the timer or move this next fire. With
      // an interval of 2 s, a fire at 10 s queues the next one for 12 s.
      arm(s, s->interval);
    } else {
      // Ended before the block runs, so calling setFireIn from inside the block does not revive a
      // one-shot timer.
      s->valid = false;
    }
    auto block = s->block;  // the block may invalidate the timer
    block();
  };
  std::function<void()> work;
  if (state->keptByRunLoop)
    work = [state, fire] { fire(state); };
  else
    work = [weak = std::weak_ptr<Timer::State>(state), fire] { fire(weak.lock()); };
  state->pending = Scheduler::current().post(state->thread, std::move(work), in);
}

std::shared_ptr<Timer::State> schedule(ThreadId thread, Seconds interval, bool repeats,
                                       std::function<void()> block, bool keptByRunLoop) {
  auto state = std::make_shared<Timer::State>();
  state->thread = thread;
  state->interval = interval;
  state->repeats = repeats;
  state->block = std::move(block);
  state->keptByRunLoop = keptByRunLoop;
  arm(state, interval);
  return state;
}

}  // namespace

Timer::~Timer() {
  invalidate();
}
Timer::Timer(Timer&& o) noexcept : state_(std::move(o.state_)) {}
Timer& Timer::operator=(Timer&& o) noexcept {
  if (this != &o) {
    invalidate();
    state_ = std::move(o.state_);
  }
  return *this;
}

namespace {

void stop(Timer::State& state) {
  state.valid = false;
  // A handle may outlive the scheduler, and then there is no queue to cancel in.
  if (state.pending && Scheduler::isInstalled()) Scheduler::current().cancel(state.pending);
  state.pending = 0;
}

void fireIn(const std::shared_ptr<Timer::State>& state, Seconds seconds) {
  if (!state->valid) return;
  // The old fire goes first, or two would be queued. For a kept timer this may drop the queue's
  // reference, so the caller's `state` holds the timer until the new fire does.
  if (state->pending) Scheduler::current().cancel(state->pending);
  // Only this fire uses `seconds`: a 2 s repeating timer moved to 5 s from now fires after 5, 7
  // and 9 s.
  arm(state, seconds);
}

}  // namespace

void Timer::invalidate() {
  if (state_) stop(*state_);
}

bool Timer::isValid() const {
  return state_ && state_->valid;
}

Seconds Timer::interval() const {
  return state_ ? state_->interval : Seconds(0);
}

void Timer::setFireIn(Seconds seconds) {
  if (state_) fireIn(state_, seconds);
}

void KeptTimer::invalidate() {
  // The queued fire is all that keeps the timer: cancelling it lets the
  // timer and its block go (after the block has returned, when it runs now).
  if (const auto state = state_.lock()) stop(*state);
}

bool KeptTimer::isValid() const {
  const auto state = state_.lock();
  return state && state->valid;
}

void KeptTimer::setFireIn(Seconds seconds) {
  if (const auto state = state_.lock()) fireIn(state, seconds);
}

RunLoop RunLoop::main() {
  return RunLoop(Scheduler::current().mainThread());
}

RunLoop RunLoop::current() {
  return RunLoop(Scheduler::current().currentThread());
}

void RunLoop::perform(std::function<void()> block) const {
  Scheduler::current().post(thread_, std::move(block));
}

Timer RunLoop::scheduledTimer(Seconds interval, bool repeats, std::function<void()> block) const {
  return Timer(schedule(thread_, interval, repeats, std::move(block), false));
}

KeptTimer RunLoop::scheduleTimer(Seconds interval, bool repeats,
                                 std::function<void()> block) const {
  return KeptTimer(schedule(thread_, interval, repeats, std::move(block), true));
}

RunLoop::ObserverToken::~ObserverToken() {
  if (id_ && Scheduler::isInstalled()) Scheduler::current().removeWakeObserver(id_);
}

RunLoop::ObserverToken& RunLoop::ObserverToken::operator=(ObserverToken&& o) noexcept {
  if (this != &o) {
    // The observer this token already had is removed before it takes over the other's.
    if (id_ && Scheduler::isInstalled()) Scheduler::current().removeWakeObserver(id_);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

RunLoop::ObserverToken RunLoop::addObserver(std::function<void(bool awake)> observer) const {
  const ThreadId mine = thread_;
  return ObserverToken(Scheduler::current().addWakeObserver(
      [mine, observer = std::move(observer)](ThreadId t, bool awake) {
        // The scheduler reports the wakes and sleeps of all its threads, so those of other threads
        // are filtered out here.
        if (t == mine) observer(awake);
      }));
}

// The name is copied first because creating the thread moves the argument away.
Thread::Thread(std::string name, QoS qos)
    : name_(name),
      id_(Scheduler::current().createThread(std::move(name), ThreadKind::thread, qos)) {}

Thread::~Thread() {
  cancel();
}

Thread::Thread(Thread&& o) noexcept : name_(std::move(o.name_)), id_(std::exchange(o.id_, 0)) {}

Thread& Thread::operator=(Thread&& o) noexcept {
  if (this != &o) {
    cancel();
    name_ = std::move(o.name_);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

void Thread::start(std::function<void()> body) {
  if (id_) Scheduler::current().post(id_, std::move(body));
}

void Thread::cancel() {
  // This also drops work still queued for the thread, its timers' fires included.
  if (id_ && Scheduler::isInstalled()) Scheduler::current().endThread(id_);
  id_ = 0;
}

void Thread::detach() {
  // With the id cleared, the destructor's cancel no longer ends the thread.
  id_ = 0;
}

bool Thread::isRunning() const {
  return id_ && Scheduler::current().isAlive(id_);
}

}  // namespace base
