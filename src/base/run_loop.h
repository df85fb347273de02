#pragma once
// Run loops and threads with their own run loop, as the main thread and the
// named threads ("FullScreenWatcher", "SpaceSwipe tap") use them: perform a
// block, wake up, one-shot and repeating timers, and observers of the loop
// going to sleep and waking up.

#include <functional>
#include <memory>
#include <string>

#include "base/scheduler.h"

namespace base {

class RunLoop;

// A run-loop timer. Invalidated when the handle is destroyed or `invalidate`
// is called; a one-shot timer is invalid after it fired.
class Timer {
 public:
  Timer() = default;
  ~Timer();
  Timer(Timer&&) noexcept;
  Timer& operator=(Timer&&) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void invalidate();
  bool isValid() const;
  Seconds interval() const;
  // Moves the next fire to `seconds` from now (keeps the interval).
  void setFireIn(Seconds seconds);

  struct State;

 private:
  friend class RunLoop;
  explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// A handle to a timer that its run loop keeps (`RunLoop::scheduleTimer`):
// it stops the timer or moves its next fire but does not keep it, so the
// timer's block may hold strongly what it works on and the timer goes with
// its run loop.
class KeptTimer {
 public:
  KeptTimer() = default;

  void invalidate();
  bool isValid() const;
  // Moves the next fire to `seconds` from now (keeps the interval).
  void setFireIn(Seconds seconds);

 private:
  friend class RunLoop;
  explicit KeptTimer(std::weak_ptr<Timer::State> state) : state_(std::move(state)) {}
  std::weak_ptr<Timer::State> state_;
};

class RunLoop {
 public:
  // The run loop of the main thread.
  static RunLoop main();
  // The run loop of the logical thread that runs now (main or a named thread).
  static RunLoop current();

  explicit RunLoop(ThreadId thread) : thread_(thread) {}
  ThreadId thread() const { return thread_; }

  // Runs `block` on this run loop's thread at its next turn.
  void perform(std::function<void()> block) const;
  // Wakes the loop so that performed blocks run now (they already do here).
  void wakeUp() const {}

  // A timer that first fires after `interval` and then every `interval` if it repeats.
  Timer scheduledTimer(Seconds interval, bool repeats, std::function<void()> block) const;
  // The same timer kept by the run loop alone. Unless it is stopped through
  // the handle it gives, a repeating one fires until its thread or the
  // process ends (its block must then hold what it works on weakly).
  KeptTimer scheduleTimer(Seconds interval, bool repeats, std::function<void()> block) const;

  // Observers of this loop going to sleep (`awake` false) and waking (`awake` true).
  // Removed when the returned token is destroyed.
  class ObserverToken {
   public:
    ObserverToken() = default;
    explicit ObserverToken(std::uint64_t id) : id_(id) {}
    ~ObserverToken();
    ObserverToken(ObserverToken&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    ObserverToken& operator=(ObserverToken&& o) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

   private:
    std::uint64_t id_ = 0;
  };
  ObserverToken addObserver(std::function<void(bool awake)> observer) const;

 private:
  ThreadId thread_;
};

// A named thread with its own run loop. `start` runs `body` on the new thread;
// after `body` returns, the thread's run loop keeps serving its timers and
// performed blocks until the Thread is cancelled or destroyed.
class Thread {
 public:
  Thread() = default;
  explicit Thread(std::string name, QoS qos = QoS::defaultQoS);
  ~Thread();
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void start(std::function<void()> body);
  void cancel();
  // Lets the handle go and leaves the thread, its run loop and what it
  // carries running until the process ends.
  void detach();
  bool isRunning() const;
  ThreadId id() const { return id_; }
  RunLoop runLoop() const { return RunLoop(id_); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  ThreadId id_ = 0;
};

}  // namespace base
