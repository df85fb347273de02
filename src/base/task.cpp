#include "base/task.h"

namespace base {
namespace detail {

std::shared_ptr<TaskContext>& currentTaskSlot() {
  return Scheduler::current().currentTaskSlot();
}

void scheduleResume(const std::shared_ptr<TaskContext>& ctx, std::coroutine_handle<> h,
                    Seconds delay, EventId* eventOut) {
  // Holds the task's state until the resume runs. A resume the ending
  // scheduler drops unrun can never come again: the tasks waiting on this
  // one are let go, or they and it would keep each other for good.
  struct Pending {
    std::shared_ptr<TaskContext> ctx;
    std::shared_ptr<void> keep;
    bool ran = false;
    Pending(std::shared_ptr<TaskContext> c, std::shared_ptr<void> k)
        : ctx(std::move(c)), keep(std::move(k)) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() {
      if (!ran && ctx->onAbandoned && Scheduler::isInstalled() && Scheduler::current().isEnding())
        std::exchange(ctx->onAbandoned, nullptr)();
    }
  };
  auto& s = Scheduler::current();
  auto pending = std::make_shared<Pending>(ctx, ctx->owner.lock());
  const EventId id = s.post(
      ctx->executor,
      [pending, h] {
        pending->ran = true;
        Scheduler::current().currentTaskSlot() = pending->ctx;
        h.resume();
      },
      delay);
  if (eventOut) *eventOut = id;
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
  detail::scheduleResume(ctx, h, duration, &event);
  std::weak_ptr<TaskContext> weak = ctx;
  ctx->onCancel = [weak, event, h] {
    auto c = weak.lock();
    if (!c) return;
    // Resume at once instead of at the end of the sleep.
    if (Scheduler::current().cancel(event)) detail::scheduleResume(c, h);
  };
  return true;
}

}  // namespace base
