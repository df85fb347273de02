#include "base/scheduler.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

#include "base/fiber.h"

namespace base {

namespace {
// A time the clock never reaches: work due then never runs, a wait with it as
// its deadline has none. A delay or an instant past what 64-bit nanoseconds
// hold (about 292 years) is that time, never a wrapped or clamped one that
// would come at once.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// The latest time the clock itself can reach.
constexpr std::int64_t kLatest = kNever - 1;
constexpr std::int64_t kEarliest = std::numeric_limits<std::int64_t>::min();

// Nanoseconds of `s`, saturated at both ends; not a number is never.
std::int64_t toNanos(Seconds s) {
  const double ns = s.count() * 1e9;
  if (!(ns < 0x1p63)) return kNever;
  if (ns < -0x1p63) return kEarliest;
  return static_cast<std::int64_t>(std::llround(ns));
}
double toSeconds(std::int64_t ns) {
  return static_cast<double>(ns) / 1e9;
}
// `at` + `delay` (both at least 0), or never where the sum is past the clock.
std::int64_t later(std::int64_t at, std::int64_t delay) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(at, delay, &sum)) return kNever;
  return sum;
}

// The installed scheduler. The one piece of global state besides the platform.
Scheduler* gInstalled = nullptr;

// Every event's sequence.
constexpr std::uint64_t kAnySequence = std::numeric_limits<std::uint64_t>::max();
}  // namespace

Scheduler::Scheduler(Mode mode, Date startDate, Seconds startUptime)
    : mode_(mode), startDate_(startDate), startUptime_(startUptime), now_(toNanos(startUptime)) {
  realOrigin_ =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  mainThread_ = createThread("main", ThreadKind::main, QoS::userInteractive);
  current_ = mainThread_;
  previous_ = gInstalled;
  gInstalled = this;
}

Scheduler::~Scheduler() {
  abandoning_ = true;
  endProcess();
  idleFibers_.clear();
  fibers_.clear();
  gInstalled = previous_;
}

void Scheduler::endProcess() {
  const bool wasAbandoning = std::exchange(abandoning_, true);
  // Threads still waiting never go on: their stacks unwind first, while
  // everything they may point at here still exists.
  abandonWaits();
  // The process's shared objects go next, newest first, while their timers
  // and queues can still reach this scheduler.
  while (!processObjects_.empty()) {
    auto last = std::move(processObjects_.back().second);
    processObjects_.pop_back();
    last.reset();
  }
  // Pending work may own task frames whose destruction posts nothing more;
  // drop it while this scheduler is still installed.
  while (!events_.empty()) {
    auto events = std::move(events_);
    events_.clear();
    eventKeys_.clear();
    events.clear();
  }
  abandonWaits();
  currentTask_.reset();
  abandoning_ = wasAbandoning;
}

Scheduler& Scheduler::current() {
  if (!gInstalled) throw std::logic_error("no scheduler installed");
  return *gInstalled;
}

bool Scheduler::isInstalled() {
  return gInstalled != nullptr;
}

Instant Scheduler::now() const {
  return Instant{Seconds(toSeconds(now_))};
}

Date Scheduler::date() const {
  return startDate_.adding(Seconds(toSeconds(now_ - toNanos(startUptime_))));
}

const ThreadInfo* Scheduler::info(ThreadId id) const {
  auto it = threads_.find(id);
  return it == threads_.end() ? nullptr : &it->second;
}

std::string Scheduler::currentThreadName() const {
  const ThreadInfo* i = info(current_);
  return i ? i->name : std::string();
}

ThreadId Scheduler::createThread(std::string name, ThreadKind kind, QoS qos) {
  const ThreadId id = nextThread_++;
  threads_.emplace(id, ThreadInfo{id, std::move(name), kind, qos});
  return id;
}

void Scheduler::endThread(ThreadId id) {
  if (id == mainThread_) return;
  threads_.erase(id);
  awake_.erase(id);
  for (auto it = events_.begin(); it != events_.end();) {
    if (it->second.thread == id) {
      it = events_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = eventKeys_.begin(); it != eventKeys_.end();) {
    if (!events_.count(it->second)) {
      it = eventKeys_.erase(it);
    } else {
      ++it;
    }
  }
}

void Scheduler::retireTaskThread(ThreadId id) {
  const auto it = threads_.find(id);
  if (it != threads_.end() && it->second.kind == ThreadKind::task) threads_.erase(it);
}

bool Scheduler::isAlive(ThreadId id) const {
  return threads_.count(id) != 0;
}

EventId Scheduler::post(ThreadId thread, std::function<void()> work, Seconds delay) {
  const std::uint64_t seq = ++sequence_;
  const Key key{later(now_, std::max<std::int64_t>(0, toNanos(delay))), seq};
  events_.emplace(key, Event{thread, std::move(work)});
  eventKeys_.emplace(seq, key);
  return seq;
}

EventId Scheduler::postAt(ThreadId thread, std::function<void()> work, Instant when) {
  const std::uint64_t seq = ++sequence_;
  const Key key{std::max(toNanos(when.sinceBoot), now_), seq};
  events_.emplace(key, Event{thread, std::move(work)});
  eventKeys_.emplace(seq, key);
  return seq;
}

bool Scheduler::cancel(EventId event) {
  auto it = eventKeys_.find(event);
  if (it == eventKeys_.end()) return false;
  // Destroying the work may release objects that post or cancel in turn.
  std::function<void()> dropped;
  auto e = events_.find(it->second);
  eventKeys_.erase(it);
  if (e == events_.end()) return false;
  dropped = std::move(e->second.work);
  events_.erase(e);
  return true;
}

bool Scheduler::isPending(EventId event) const {
  return eventKeys_.count(event) != 0;
}

// A wait in progress. It lives on the stack that waits.
struct Scheduler::Waiter {
  std::int64_t deadline = kNever;
  const std::function<bool()>* done = nullptr;
  ThreadId thread = 0;       // the logical thread that waits
  ThreadId eventThread = 0;  // the thread of the work whose stack waits (0: the driver's)
  Fiber* fiber = nullptr;    // null: the wait drives the loop itself
  std::shared_ptr<TaskContext> task;
};

// What the driving loop does next: run an event, or let a waiter go on.
struct Scheduler::Step {
  EventIterator event;
  Scheduler::Waiter* waiter = nullptr;
  bool atDeadline = false;
};

bool Scheduler::isBlocked(ThreadId thread) const {
  return blocked_.count(thread) != 0;
}

std::optional<Instant> Scheduler::nextDue() const {
  std::optional<std::int64_t> next;
  for (const auto& [key, event] : events_) {
    if (key.first >= kNever) break;
    if (!isBlocked(event.thread)) {
      next = key.first;
      break;
    }
  }
  for (const Waiter* w : waiters_)
    if (w->deadline != kNever && (!next || w->deadline < *next)) next = w->deadline;
  if (!next) return std::nullopt;
  return Instant{Seconds(toSeconds(*next))};
}

Scheduler::EventIterator Scheduler::nextRunnable(std::int64_t limit, std::uint64_t sequenceLimit) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->first.first > limit) break;
    if (it->first.second <= sequenceLimit && !isBlocked(it->second.thread)) return it;
  }
  return events_.end();
}

bool Scheduler::conditionHolds(const Waiter& waiter) {
  // Asked as the waiting thread.
  const ThreadId saved = std::exchange(current_, waiter.thread);
  const bool holds = (*waiter.done)();
  current_ = saved;
  return holds;
}

// A waiter whose condition holds goes on first, in the order the waits began.
// Otherwise the earlier of the next event and the next deadline: at equal
// times the event, since a wait runs to the end of its deadline.
std::optional<Scheduler::Step> Scheduler::nextStep(std::int64_t limit,
                                                   std::uint64_t sequenceLimit) {
  for (Waiter* w : waiters_)
    if (conditionHolds(*w)) return Step{events_.end(), w, false};
  const auto event = nextRunnable(limit, sequenceLimit);
  Waiter* soonest = nullptr;
  for (Waiter* w : waiters_)
    if (w->deadline <= limit && (!soonest || w->deadline < soonest->deadline)) soonest = w;
  if (event != events_.end() && (!soonest || event->first.first <= soonest->deadline))
    return Step{event, nullptr, false};
  if (soonest) return Step{events_.end(), soonest, true};
  return std::nullopt;
}

// Runs events and lets waiters go on, in time order, up to `limit`. Returns
// true when `own`, the wait of the stack that drives, is the one to go on.
bool Scheduler::drive(std::int64_t limit, const Waiter* own, std::uint64_t sequenceLimit) {
  if (runningFiber_) throw std::logic_error("the scheduler is driven from inside its own work");
  // Work due never, and waits without a deadline, are never reached.
  limit = std::min(limit, kLatest);
  while (const auto step = nextStep(limit, sequenceLimit)) {
    if (!step->waiter) {
      runEvent(step->event);
      continue;
    }
    Waiter& waiter = *step->waiter;
    if (step->atDeadline) now_ = std::max(now_, waiter.deadline);
    if (&waiter == own) {
      endWait(waiter);
      return true;
    }
    resumeWaiter(waiter);
  }
  return false;
}

Fiber& Scheduler::idleFiber() {
  if (idleFibers_.empty()) {
    fibers_.push_back(std::make_unique<Fiber>());
    return *fibers_.back();
  }
  Fiber* fiber = idleFibers_.back();
  idleFibers_.pop_back();
  return *fiber;
}

// Enters `fiber` as `thread`, and takes the driver's own state back when the
// fiber hands control back. True when the fiber's work returned.
template <class Enter>
bool Scheduler::onFiber(Fiber& fiber, ThreadId eventThread, ThreadId thread,
                        std::shared_ptr<TaskContext> task, Enter enter) {
  const ThreadId saved = std::exchange(current_, thread);
  auto savedTask = std::exchange(currentTask_, std::move(task));
  runningFiber_ = &fiber;
  runningThread_ = eventThread;
  const auto restore = [&] {
    runningFiber_ = nullptr;
    runningThread_ = 0;
    current_ = saved;
    currentTask_ = std::move(savedTask);
  };
  bool returned = false;
  try {
    returned = enter();
  } catch (...) {
    restore();
    idleFibers_.push_back(&fiber);  // the work ended by throwing
    throw;
  }
  restore();
  if (returned) idleFibers_.push_back(&fiber);
  return returned;
}

void Scheduler::runEvent(EventIterator it) {
  const ThreadId thread = it->second.thread;
  std::function<void()> work = std::move(it->second.work);
  now_ = std::max(now_, it->first.first);
  eventKeys_.erase(it->first.second);
  events_.erase(it);

  if (!awake_.count(thread)) {
    awake_.insert(thread);
    auto observers = wakeObservers_;
    for (auto& [id, f] : observers) f(thread, true);
  }
  ++workRun_;
  Fiber& fiber = idleFiber();
  // The thread stays awake while its work waits.
  if (onFiber(fiber, thread, thread, currentTask_, [&] { return fiber.run(std::move(work)); }))
    settleAwake(thread);
}

void Scheduler::resumeWaiter(Waiter& waiter) {
  // The waiter lives on the fiber's stack: what is needed after it goes on is copied first.
  Fiber& fiber = *waiter.fiber;
  const ThreadId eventThread = waiter.eventThread;
  const ThreadId thread = waiter.thread;
  auto task = std::move(waiter.task);
  endWait(waiter);
  if (onFiber(fiber, eventThread, thread, std::move(task), [&] { return fiber.resume(); }))
    settleAwake(eventThread);
}

// A thread's run loop goes to sleep once nothing more is due for it now.
void Scheduler::settleAwake(ThreadId thread) {
  if (!awake_.count(thread)) return;
  for (const auto& [key, event] : events_) {
    if (key.first > now_) break;
    if (event.thread == thread) return;
  }
  awake_.erase(thread);
  auto observers = wakeObservers_;
  for (auto& [id, f] : observers) f(thread, false);
}

void Scheduler::advanceBy(Seconds dt) {
  // Not a number moves nothing; past the clock's range, up to its end.
  const std::int64_t step = dt > Seconds(0) ? toNanos(dt) : 0;
  const std::int64_t limit = std::min(later(now_, step), kLatest);
  drive(limit, nullptr, kAnySequence);
  now_ = std::max(now_, limit);
}

void Scheduler::advanceTo(Instant t) {
  if (std::isnan(t.sinceBoot.count())) return;
  const std::int64_t limit = std::min(toNanos(t.sinceBoot), kLatest);
  drive(limit, nullptr, kAnySequence);
  now_ = std::max(now_, limit);
}

void Scheduler::runDue() {
  // Only what was queued before the call: a task that keeps hopping must not
  // hold the caller forever.
  drive(now_, nullptr, sequence_);
}

std::int64_t Scheduler::realNanos() const {
  const double real =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return toNanos(Seconds(real - realOrigin_) + startUptime_);
}

void Scheduler::pumpRealTime() {
  advanceBy(Seconds(toSeconds(realNanos() - now_)));
}

void Scheduler::beginWait(Waiter& waiter) {
  waiters_.push_back(&waiter);
  ++blocked_[waiter.thread];
  if (waiter.eventThread && waiter.eventThread != waiter.thread) ++blocked_[waiter.eventThread];
}

void Scheduler::endWait(Waiter& waiter) {
  waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
  const auto release = [this](ThreadId thread) {
    const auto it = blocked_.find(thread);
    if (--it->second == 0) blocked_.erase(it);
  };
  release(waiter.thread);
  if (waiter.eventThread && waiter.eventThread != waiter.thread) release(waiter.eventThread);
}

bool Scheduler::blockCurrentUntil(const std::function<bool()>& done,
                                  std::optional<Instant> deadline) {
  if (done()) return true;
  if (abandoning_) {
    if (runningFiber_) throw WaitAbandoned{};
    return false;
  }
  Waiter waiter;
  if (deadline) waiter.deadline = toNanos(deadline->sinceBoot);
  waiter.done = &done;
  waiter.thread = current_;
  waiter.eventThread = runningThread_;
  waiter.fiber = runningFiber_;
  waiter.task = currentTask_;
  beginWait(waiter);
  if (!waiter.fiber) return waitOnDriver(waiter);
  // Set aside until the driving loop lets this thread go on.
  waiter.fiber->suspend();
  if (abandoning_) throw WaitAbandoned{};
  return done();
}

// A wait made outside any work drives the loop itself until it ends.
bool Scheduler::waitOnDriver(Waiter& waiter) {
  bool ended = false;
  if (mode_ == Mode::realTime) {
    for (;;) {
      const std::int64_t real = realNanos();
      if (drive(std::min(real, waiter.deadline), &waiter, kAnySequence)) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      now_ = std::max(now_, std::min(realNanos(), waiter.deadline));
    }
  } else {
    // Without a deadline it gives up once nothing could end it.
    ended = drive(waiter.deadline, &waiter, kAnySequence);
  }
  if (!ended) endWait(waiter);
  return (*waiter.done)();
}

void Scheduler::abandonWaits() {
  const bool wasAbandoning = std::exchange(abandoning_, true);
  // The newest first, as frames unwind.
  while (!waiters_.empty()) {
    Waiter& waiter = *waiters_.back();
    if (!waiter.fiber) break;  // a wait on the driver's own stack ends when it returns
    try {
      resumeWaiter(waiter);
    } catch (const WaitAbandoned&) {
    }
  }
  abandoning_ = wasAbandoning;
}

void Scheduler::runAs(ThreadId thread, const std::function<void()>& work) {
  const ThreadId saved = current_;
  current_ = thread;
  work();
  current_ = saved;
}

std::uint64_t Scheduler::addWakeObserver(WakeObserver observer) {
  const std::uint64_t id = nextObserver_++;
  wakeObservers_.emplace(id, std::move(observer));
  return id;
}

void Scheduler::removeWakeObserver(std::uint64_t token) {
  wakeObservers_.erase(token);
}

}  // namespace base
