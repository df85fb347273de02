/*
 * Builds queues, cancellable work, timers and semaphores on the Scheduler's logical threads. A
 * queue is a shared handle to a State naming the thread its blocks are posted to; timers post one
 * event at a time to such a thread and post the next as it fires. Work items, timers and
 * semaphores keep their state behind shared pointers, so a block already queued sees later
 * changes. Apart from teardown of a timer, the code needs an installed Scheduler.
 */
#include "base/dispatch.h"

namespace base {

DispatchWorkItem::DispatchWorkItem(std::function<void()> block)
    : state_(std::make_shared<State>(State{std::move(block), false})) {}

void DispatchWorkItem::cancel() {
  state_->cancelled = true;
}

bool DispatchWorkItem::isCancelled() const {
  return state_->cancelled;
}

void DispatchWorkItem::perform() const {
  // The flag is read when the block is due, so cancelling later does not stop a block that has
  // begun.
  if (!state_->cancelled && state_->block) state_->block();
}

struct DispatchQueue::State {
  std::string label;
  QoS qos = QoS::defaultQoS;
  ThreadId thread = 0;  // 0: concurrent, a worker per block
  bool isMain = false;
};

DispatchQueue DispatchQueue::main() {
  auto s = std::make_shared<State>();
  s->label = "com.apple.main-thread";
  s->qos = QoS::userInteractive;
  s->thread = Scheduler::current().mainThread();
  s->isMain = true;
  return DispatchQueue(std::move(s));
}

void performOnMainThread(std::function<void()> block) {
  if (Scheduler::current().isMainThread()) {
    block();
  } else {
    DispatchQueue::main().async(std::move(block));
  }
}

DispatchQueue DispatchQueue::global(QoS qos) {
  auto s = std::make_shared<State>();
  s->label = "com.apple.root.global";
  s->qos = qos;
  return DispatchQueue(std::move(s));
}

DispatchQueue::DispatchQueue(std::string label, QoS qos) : state_(std::make_shared<State>()) {
  // The label is passed on here before the next line moves it away.
  state_->thread = Scheduler::current().createThread(label, ThreadKind::serialQueue, qos);
  state_->label = std::move(label);
  state_->qos = qos;
}

const std::string& DispatchQueue::label() const {
  return state_->label;
}

bool DispatchQueue::isMain() const {
  return state_->isMain;
}

ThreadId DispatchQueue::thread() const {
  return state_->thread;
}

ThreadId DispatchQueue::threadForWork() const {
  if (state_->thread) return state_->thread;
  // A new worker for every call, so two blocks sent to a concurrent queue share no thread that
  // would keep them in order.
  return Scheduler::current().createThread(state_->label, ThreadKind::worker, state_->qos);
}

void DispatchQueue::async(std::function<void()> block) const {
  Scheduler::current().post(threadForWork(), std::move(block));
}

void DispatchQueue::asyncAfter(Seconds delay, std::function<void()> block) const {
  Scheduler::current().post(threadForWork(), std::move(block), delay);
}

void DispatchQueue::asyncAfter(Seconds delay, const DispatchWorkItem& item) const {
  // The copied item shares its State with the caller's, so a cancel during the delay still turns
  // this event into a no-op.
  Scheduler::current().post(
      threadForWork(), [item] { item.perform(); }, delay);
}

void DispatchQueue::sync(const std::function<void()>& block) const {
  Scheduler::current().runAs(threadForWork(), block);
}

struct DispatchSourceTimer::State {
  ThreadId thread = 0;
  Seconds deadline{0};
  std::optional<Seconds> repeating;
  Seconds leeway{0};
  std::function<void()> handler;
  bool resumed = false;
  bool cancelled = false;
  EventId pending = 0;
};

namespace {

void armSource(const std::shared_ptr<DispatchSourceTimer::State>& s, Seconds in) {
  // Held weakly, so a queued event does not keep a destroyed timer's state alive.
  std::weak_ptr<DispatchSourceTimer::State> weak = s;
  s->pending = Scheduler::current().post(
      s->thread,
      [weak] {
        auto st = weak.lock();
        if (!st || st->cancelled) return;
        st->pending = 0;
        // Armed before the handler runs, so that a cancel or schedule inside the handler finds the
        // next event in pending and can remove it.
        if (st->repeating) armSource(st, *st->repeating);
        // A copy, so the handler may replace itself through setEventHandler while it runs.
        auto handler = st->handler;
        if (handler) handler();
      },
      in);
}

void disarm(DispatchSourceTimer::State& s) {
  if (s.pending && Scheduler::isInstalled()) Scheduler::current().cancel(s.pending);
  s.pending = 0;
}

}  // namespace

DispatchSourceTimer::DispatchSourceTimer(DispatchQueue queue) : state_(std::make_shared<State>()) {
  // A concurrent queue has thread 0, so its timers fire on the main thread.
  state_->thread = queue.thread() ? queue.thread() : Scheduler::current().mainThread();
}

DispatchSourceTimer::~DispatchSourceTimer() {
  cancel();
}

void DispatchSourceTimer::schedule(Seconds deadline, std::optional<Seconds> repeating,
                                   Seconds leeway) {
  state_->deadline = deadline;
  state_->repeating = repeating;
  state_->leeway = leeway;
  // A running timer drops its pending event and counts anew from this call: schedule(10, 2) made
  // at second 3 fires at 13, 15, 17.
  if (state_->resumed && !state_->cancelled) {
    disarm(*state_);
    armSource(state_, deadline);
  }
}

void DispatchSourceTimer::setEventHandler(std::function<void()> handler) {
  state_->handler = std::move(handler);
}

void DispatchSourceTimer::resume() {
  if (state_->resumed || state_->cancelled) return;
  state_->resumed = true;
  // The deadline counts from resume: schedule(5) at second 0 and resume at second 2 fire at 7.
  armSource(state_, state_->deadline);
}

void DispatchSourceTimer::cancel() {
  state_->cancelled = true;
  disarm(*state_);
}

bool DispatchSourceTimer::isCancelled() const {
  return state_->cancelled;
}
std::optional<Seconds> DispatchSourceTimer::interval() const {
  return state_->repeating;
}
Seconds DispatchSourceTimer::leeway() const {
  return state_->leeway;
}

DispatchSemaphore::DispatchSemaphore(long value) : value_(std::make_shared<long>(value)) {}

void DispatchSemaphore::signal() {
  ++*value_;
}

bool DispatchSemaphore::wait(std::optional<Seconds> timeout) {
  auto& s = Scheduler::current();
  std::optional<Instant> deadline;
  if (timeout) deadline = s.now() + *timeout;
  auto value = value_;
  const bool ok = s.blockCurrentUntil([value] { return *value > 0; }, deadline);
  // A wait that timed out takes nothing, so the count never drops below zero here.
  if (ok) --*value_;
  return ok;
}

}  // namespace base
