#include "base/task.h"

namespace base {
namespace detail {

std::shared_ptr<TaskContext>& currentTaskSlot() {
  return Scheduler::current().currentTaskSlot();
}

namespace {

// Holds the task's state until its resume runs. A resume dropped unrun (its
// thread ended, or the scheduler went) can never come again: the tasks
// waiting on this one are let go, or they and it would keep each other for
// good. A resume moved elsewhere (a sleep ended early) is let go quietly.
struct PendingResume {
  std::shared_ptr<TaskContext> ctx;
  std::shared_ptr<void> keep;
  bool done = false;
  PendingResume(std::shared_ptr<TaskContext> c, std::shared_ptr<void> k)
      : ctx(std::move(c)), keep(std::move(k)) {}
  PendingResume(const PendingResume&) = delete;
  PendingResume& operator=(const PendingResume&) = delete;
  ~PendingResume() {
    if (!done && ctx->onAbandoned) std::exchange(ctx->onAbandoned, nullptr)();
  }
};

std::shared_ptr<PendingResume> postResume(const std::shared_ptr<TaskContext>& ctx,
                                          std::coroutine_handle<> h, Seconds delay,
                                          EventId* eventOut) {
  auto pending = std::make_shared<PendingResume>(ctx, ctx->owner.lock());
  const EventId id = Scheduler::current().post(
      ctx->executor,
      [pending, h] {
        pending->done = true;
        Scheduler::current().currentTaskSlot() = pending->ctx;
        try {
          h.resume();
        } catch (const WaitAbandoned&) {
          pending->done = false;  // it never goes on: as a resume dropped unrun
          throw;
        }
      },
      delay);
  if (eventOut) *eventOut = id;
  return pending;
}

}  // namespace

void scheduleResume(const std::shared_ptr<TaskContext>& ctx, std::coroutine_handle<> h,
                    Seconds delay, EventId* eventOut) {
  postResume(ctx, h, delay, eventOut);
}

}  // namespace detail

bool isCancelled() {
  if (!Scheduler::isInstalled()) return false;
  const auto& ctx = Scheduler::current().currentTaskSlot();
  return ctx && ctx->cancelled;
}

std::shared_ptr<TaskContext> currentTask() {
  if (!Scheduler::isInstalled()) return nullptr;
  return Scheduler::current().currentTaskSlot();
}

bool SleepAwaiter::suspendOn(const std::shared_ptr<TaskContext>& ctx, std::coroutine_handle<> h) {
  if (ctx->cancelled) return false;
  EventId event = 0;
  const std::weak_ptr<detail::PendingResume> resume = detail::postResume(ctx, h, duration, &event);
  std::weak_ptr<TaskContext> weak = ctx;
  ctx->onCancel = [weak, event, h, resume] {
    auto c = weak.lock();
    if (!c) return;
    if (auto moved = resume.lock()) moved->done = true;
    // Resume at once instead of at the end of the sleep.
    if (Scheduler::current().cancel(event)) detail::scheduleResume(c, h);
  };
  return true;
}

}  // namespace base
