#include "base/task.h"

namespace base {
namespace detail {

std::shared_ptr<TaskContext>& currentTaskSlot() {
  return Scheduler::current().currentTaskSlot();
}

void scheduleResume(const std::shared_ptr<TaskContext>& ctx, std::coroutine_handle<> h,
                    Seconds delay, EventId* eventOut) {
  auto& s = Scheduler::current();
  std::shared_ptr<void> keep = ctx->owner.lock();
  const EventId id = s.post(
      ctx->executor,
      [ctx, h, keep] {
        Scheduler::current().currentTaskSlot() = ctx;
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
