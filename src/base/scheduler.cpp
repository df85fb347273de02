#include "base/scheduler.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

namespace base {

namespace {
std::int64_t toNanos(Seconds s) {
  return static_cast<std::int64_t>(std::llround(s.count() * 1e9));
}
double toSeconds(std::int64_t ns) {
  return static_cast<double>(ns) / 1e9;
}

// The installed scheduler. The one piece of global state besides the platform.
Scheduler* gInstalled = nullptr;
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
  // The process's shared objects go first, newest first, while their timers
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
  currentTask_.reset();
  gInstalled = previous_;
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
  const Key key{now_ + std::max<std::int64_t>(0, toNanos(delay)), seq};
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

std::optional<Instant> Scheduler::nextDue() const {
  for (const auto& [key, event] : events_) {
    if (!blocked_.count(event.thread)) return Instant{Seconds(toSeconds(key.first))};
  }
  return std::nullopt;
}

std::map<Scheduler::Key, Scheduler::Event>::iterator Scheduler::nextRunnable(std::int64_t limit) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->first.first > limit) break;
    if (!blocked_.count(it->second.thread)) return it;
  }
  return events_.end();
}

void Scheduler::runEvent(std::map<Key, Event>::iterator it) {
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
  const ThreadId saved = current_;
  auto savedTask = currentTask_;
  current_ = thread;
  ++workRun_;
  work();
  work = nullptr;
  current_ = saved;
  currentTask_ = std::move(savedTask);
  settleAwake(thread);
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
  const std::int64_t limit = now_ + std::max<std::int64_t>(0, toNanos(dt));
  for (auto it = nextRunnable(limit); it != events_.end(); it = nextRunnable(limit)) runEvent(it);
  now_ = std::max(now_, limit);
}

void Scheduler::advanceTo(Instant t) {
  const std::int64_t limit = toNanos(t.sinceBoot);
  for (auto it = nextRunnable(limit); it != events_.end(); it = nextRunnable(limit)) runEvent(it);
  now_ = std::max(now_, limit);
}

void Scheduler::runDue() {
  // Only what was queued before the call: a task that keeps hopping must not
  // hold the caller forever.
  const std::uint64_t seqLimit = sequence_;
  for (;;) {
    auto it = events_.begin();
    while (it != events_.end() && it->first.first <= now_ &&
           (it->first.second > seqLimit || blocked_.count(it->second.thread)))
      ++it;
    if (it == events_.end() || it->first.first > now_) break;
    runEvent(it);
  }
}

std::int64_t Scheduler::realNanos() const {
  const double real =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return toNanos(Seconds(real - realOrigin_) + startUptime_);
}

void Scheduler::pumpRealTime() {
  advanceBy(Seconds(toSeconds(realNanos() - now_)));
}

bool Scheduler::blockCurrentUntil(const std::function<bool()>& done,
                                  std::optional<Instant> deadline) {
  const ThreadId me = current_;
  const bool wasBlocked = blocked_.count(me) != 0;
  blocked_.insert(me);
  const std::int64_t limit =
      deadline ? toNanos(deadline->sinceBoot) : std::numeric_limits<std::int64_t>::max();
  bool ok = done();
  while (!ok) {
    if (mode_ == Mode::realTime) {
      const std::int64_t real = realNanos();
      auto it = nextRunnable(std::min(real, limit));
      if (it != events_.end()) {
        runEvent(it);
      } else if (real >= limit) {
        now_ = std::max(now_, limit);
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now_ = std::max(now_, std::min(realNanos(), limit));
      }
    } else {
      auto it = nextRunnable(limit);
      if (it == events_.end()) {
        if (!deadline) break;  // nothing could ever end the wait
        now_ = std::max(now_, limit);
        break;
      }
      runEvent(it);
    }
    ok = done();
  }
  current_ = me;
  if (!wasBlocked) blocked_.erase(me);
  return ok || done();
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
