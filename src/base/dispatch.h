#pragma once
// Dispatch queues as the program uses them: the main queue, serial queues with
// a label and a quality of service, the global concurrent queues, work items
// that can be cancelled, timer sources with an interval and a leeway that can
// be rescheduled, semaphores and once-only initialisers.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/scheduler.h"

namespace base {

// A block of work that can be cancelled before it runs.
class DispatchWorkItem {
 public:
  explicit DispatchWorkItem(std::function<void()> block);
  void cancel();
  bool isCancelled() const;
  // Runs the block unless cancelled.
  void perform() const;

 private:
  struct State {
    std::function<void()> block;
    bool cancelled = false;
  };
  std::shared_ptr<State> state_;
};

class DispatchQueue {
 public:
  // The main queue: work runs on the main thread.
  static DispatchQueue main();
  // A global concurrent queue: each block runs on a worker of its own.
  static DispatchQueue global(QoS qos = QoS::defaultQoS);
  // A serial queue with its own logical thread.
  DispatchQueue(std::string label, QoS qos = QoS::defaultQoS);

  const std::string& label() const;
  bool isMain() const;
  // The logical thread of a serial queue (or of the main queue).
  ThreadId thread() const;

  void async(std::function<void()> block) const;
  void asyncAfter(Seconds delay, std::function<void()> block) const;
  void asyncAfter(Seconds delay, const DispatchWorkItem& item) const;
  // Runs `block` on this queue and waits for it.
  void sync(const std::function<void()>& block) const;

  struct State;

 private:
  explicit DispatchQueue(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ThreadId threadForWork() const;
  std::shared_ptr<State> state_;
};

// Runs `block` now when called on the main thread, else queues it there:
// for handlers that the platform may call on any thread.
void performOnMainThread(std::function<void()> block);

// A repeating or one-shot timer on a dispatch queue. Created suspended;
// `resume` starts it. `schedule` may be called again to change the interval.
class DispatchSourceTimer {
 public:
  explicit DispatchSourceTimer(DispatchQueue queue);
  ~DispatchSourceTimer();
  DispatchSourceTimer(const DispatchSourceTimer&) = delete;
  DispatchSourceTimer& operator=(const DispatchSourceTimer&) = delete;

  // First fire after `deadline` from now, then every `repeating` (if set).
  // Fires may come up to `leeway` late; here they come on time.
  void schedule(Seconds deadline, std::optional<Seconds> repeating = std::nullopt,
                Seconds leeway = Seconds(0));
  void setEventHandler(std::function<void()> handler);
  void resume();
  void cancel();
  bool isCancelled() const;
  std::optional<Seconds> interval() const;
  Seconds leeway() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// A counting semaphore. `wait` blocks the current logical thread; the other
// threads go on meanwhile.
class DispatchSemaphore {
 public:
  explicit DispatchSemaphore(long value = 0);
  void signal();
  // True when signalled, false when `timeout` passed first.
  bool wait(std::optional<Seconds> timeout = std::nullopt);

 private:
  std::shared_ptr<long> value_;
};

// A once-only initialiser.
class Once {
 public:
  template <class F>
  void operator()(F&& f) {
    std::call_once(flag_, std::forward<F>(f));
  }

 private:
  std::once_flag flag_;
};

}  // namespace base
