#pragma once
// The scheduler owns every logical thread of the program: the main thread,
// named threads with their own run loop, serial dispatch queues, the workers
// of the concurrent queues and detached tasks. All of them run on one OS
// thread, in time order (equal times in submission order), so that the
// program behaves the same on every run. Time is either virtual (it moves only
// when a test or the runner calls advanceBy/advanceTo) or real (it follows the
// machine's steady clock, for the live window).
//
// A logical thread may block (a semaphore wait, a synchronous call to an app
// that answers slowly). Every piece of work runs on a stack of its own (a
// fiber), so a thread that blocks is set aside in the middle of its call while
// the other threads go on, each waiting thread ends its wait at its own
// deadline whatever the others wait for, and its own work is held back
// meanwhile. The driving loop (advanceBy, advanceTo, runDue, and a wait made
// outside any work) takes, in time order, the next work or the next waiting
// thread to go on.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/time.h"

namespace base {

class Fiber;
class LogSink;
struct TaskContext;

// Thrown inside a wait whose thread will never go on (the scheduler goes
// away): it unwinds the waiting thread's stack. Only the scheduler catches it.
struct WaitAbandoned {};

// Quality of service, as dispatch queues and detached tasks carry it.
enum class QoS { background, utility, defaultQoS, userInitiated, userInteractive };

using ThreadId = std::uint64_t;
using EventId = std::uint64_t;

enum class ThreadKind { main, thread, serialQueue, worker, task };

struct ThreadInfo {
  ThreadId id = 0;
  std::string name;
  ThreadKind kind = ThreadKind::worker;
  QoS qos = QoS::defaultQoS;
};

class Scheduler {
 public:
  enum class Mode { virtualTime, realTime };

  // Virtual time starts with the machine up for `startUptime` and the wall
  // clock at `startDate`.
  explicit Scheduler(Mode mode = Mode::virtualTime,
                     Date startDate = Date::fromUnix(1797238800.0 /* 2026-12-14 09:00 UTC */),
                     Seconds startUptime = Seconds(1000));
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // The installed scheduler. Exactly one is installed while the program runs.
  static Scheduler& current();
  static bool isInstalled();

  Mode mode() const { return mode_; }

  // --- Clocks ---
  Instant now() const;
  Date date() const;

  // --- Logical threads ---
  ThreadId mainThread() const { return mainThread_; }
  ThreadId currentThread() const { return current_; }
  bool isMainThread() const { return current_ == mainThread_; }
  const ThreadInfo* info(ThreadId id) const;
  std::string currentThreadName() const;
  ThreadId createThread(std::string name, ThreadKind kind, QoS qos = QoS::defaultQoS);
  // Ends a logical thread: its pending work is dropped.
  void endThread(ThreadId id);
  // The detached task that ran on `id` has finished: the thread's record
  // goes (one is made for every detached task, so they would pile up over a
  // long run). Work still posted to it runs; other kinds of thread stay.
  void retireTaskThread(ThreadId id);
  bool isAlive(ThreadId id) const;

  // --- Work ---
  // Runs `work` on `thread` once `delay` has passed (zero: as soon as possible,
  // after the work already due). Returns an id that `cancel` accepts. A delay
  // or instant past what the clock holds (64-bit nanoseconds, about 292
  // years), or not a number, never comes; a deadline of that kind is none.
  EventId post(ThreadId thread, std::function<void()> work, Seconds delay = Seconds(0));
  EventId postAt(ThreadId thread, std::function<void()> work, Instant when);
  // True if the work was still pending.
  bool cancel(EventId event);
  bool isPending(EventId event) const;
  // The time of the next pending work or of the next deadline of a wait, if any.
  std::optional<Instant> nextDue() const;

  // --- Driving time (virtual mode) ---
  // Runs all work due up to now + dt, in time order, and leaves the clock
  // there; a thread whose wait ends by then goes on at its end. Called
  // outside any work (a test, the runner).
  void advanceBy(Seconds dt);
  void advanceTo(Instant t);
  // Runs the work that was due when called, without moving the clock.
  void runDue();

  // --- Real mode ---
  // Moves the clock to the machine's time and runs the work due by then.
  void pumpRealTime();

  // Blocks the current logical thread until `done()` holds or `deadline`
  // passes, while the other threads go on. Returns done(). Called from work,
  // the thread's stack is set aside until then; `done` is asked after each
  // piece of work, waits in the order they began. Called outside any work, it
  // drives the loop itself until then; without a deadline it gives up once
  // nothing is left that could end it.
  bool blockCurrentUntil(const std::function<bool()>& done, std::optional<Instant> deadline);

  // Runs `work` as if it ran on `thread` (used for synchronous dispatch).
  void runAs(ThreadId thread, const std::function<void()>& work);

  // --- Run-loop sleep and wake observation (main thread busy time) ---
  // Called when a thread's run loop wakes to do work (`awake` true) and when it
  // goes back to sleep because nothing more is due now (`awake` false).
  using WakeObserver = std::function<void(ThreadId, bool awake)>;
  std::uint64_t addWakeObserver(WakeObserver observer);
  void removeWakeObserver(std::uint64_t token);

  // --- Logging sink (the log store of the Mac the program runs on) ---
  void setLogSink(std::shared_ptr<LogSink> sink) { logSink_ = std::move(sink); }
  LogSink* logSink() const { return logSink_.get(); }

  // The task whose coroutine runs now (set around every resume of a task).
  std::shared_ptr<TaskContext>& currentTaskSlot() { return currentTask_; }

  // Count of work items run so far (for benchmarks and diagnostics).
  std::uint64_t workRun() const { return workRun_; }

  // Ends every wait still pending: each waiting stack is unwound (its
  // destructors run; the wait throws WaitAbandoned) and its thread never goes
  // on. For the end of a run, while the objects the waiting frames point at
  // still exist; the scheduler does it last of all when it goes.
  void abandonWaits();

  // Ends the process this scheduler stands for, as its destruction does, but
  // keeps the clock and stays installed: waits unwind, the process's shared
  // objects go, and all pending work is dropped unrun (a task that held an
  // object of the program lets it go). For the end of a program in a test,
  // before its Mac goes, when the clock may go on with another program on
  // another Mac.
  void endProcess();

  // --- Objects that live as long as the process ---
  // The program's few process-wide shared instances (the switch clock, the
  // Space poll, the diagnostics' counters) are made on first use and kept
  // for the life of the process. The scheduler stands for that process, so
  // they belong to it: each run and each test gets its own, and they are
  // destroyed first when the scheduler goes, while it is still installed.
  template <class T>
  T& processShared() {
    const std::type_index key(typeid(T));
    for (auto& [type, object] : processObjects_)
      if (type == key) return *static_cast<T*>(object.get());
    auto object = std::make_shared<T>();
    T& result = *object;
    processObjects_.emplace_back(key, std::move(object));
    return result;
  }

 private:
  struct Event {
    ThreadId thread;
    std::function<void()> work;
  };
  // (time in nanoseconds, sequence): integral, so that repeated intervals add up exactly.
  using Key = std::pair<std::int64_t, std::uint64_t>;
  using EventIterator = std::map<Key, Event>::iterator;
  struct Waiter;
  struct Step;

  void runEvent(EventIterator it);
  EventIterator nextRunnable(std::int64_t limit, std::uint64_t sequenceLimit);
  std::optional<Step> nextStep(std::int64_t limit, std::uint64_t sequenceLimit);
  bool drive(std::int64_t limit, const Waiter* own, std::uint64_t sequenceLimit);
  bool waitOnDriver(Waiter& waiter);
  void resumeWaiter(Waiter& waiter);
  bool conditionHolds(const Waiter& waiter);
  void beginWait(Waiter& waiter);
  void endWait(Waiter& waiter);
  bool isBlocked(ThreadId thread) const;
  template <class Enter>
  bool onFiber(Fiber& fiber, ThreadId eventThread, ThreadId thread,
               std::shared_ptr<TaskContext> task, Enter enter);
  Fiber& idleFiber();
  void settleAwake(ThreadId thread);
  std::int64_t realNanos() const;

  Mode mode_;
  Date startDate_;
  Seconds startUptime_;
  std::int64_t now_ = 0;  // continuous nanoseconds since boot
  double realOrigin_ = 0;
  std::uint64_t sequence_ = 0;
  std::uint64_t workRun_ = 0;
  ThreadId nextThread_ = 1;
  ThreadId mainThread_ = 0;
  ThreadId current_ = 0;
  std::unordered_map<ThreadId, ThreadInfo> threads_;
  std::unordered_map<ThreadId, int> blocked_;  // waits holding each thread
  std::unordered_set<ThreadId> awake_;
  std::map<Key, Event> events_;
  std::unordered_map<EventId, Key> eventKeys_;
  std::map<std::uint64_t, WakeObserver> wakeObservers_;
  std::uint64_t nextObserver_ = 1;
  std::shared_ptr<LogSink> logSink_;
  std::shared_ptr<TaskContext> currentTask_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> processObjects_;
  // Waits in the order they began; each lives on its waiting stack.
  std::vector<Waiter*> waiters_;
  bool abandoning_ = false;
  // Every fiber made, and those free for the next work.
  std::vector<std::unique_ptr<Fiber>> fibers_;
  std::vector<Fiber*> idleFibers_;
  // The fiber that runs now (null on the driver's own stack) and the thread
  // of its work.
  Fiber* runningFiber_ = nullptr;
  ThreadId runningThread_ = 0;
  Scheduler* previous_ = nullptr;
};

}  // namespace base
