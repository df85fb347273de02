#pragma once
// Awaiting an interface that answers through a completion handler, the way
// the system's asynchronous calls do (fetch the shareable content, capture a
// window, ask for a permission). `withContinuation<T>` hands the start
// function a `resume` callback; the awaiting task goes on, on its own
// executor, with the first value passed to it. Later calls are ignored. A
// task whose handler is never called stays suspended; once the handler is
// dropped uncalled, the tasks waiting on that task are let go.
//
//   auto granted = co_await withContinuation<bool>([&](auto resume) {
//     center.requestAuthorization(std::move(resume));
//   });

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/task.h"

namespace base {

namespace detail {

template <class T>
struct ContinuationState {
  std::optional<T> value;
  bool resumed = false;
};

// Shared by every copy of a handler; the last copy to go uncalled tells the
// task it can never go on. Holds the task's state until then.
template <class T>
struct HandlerLife {
  std::shared_ptr<ContinuationState<T>> state;
  std::shared_ptr<TaskContext> context;
  std::shared_ptr<void> keep;
  HandlerLife(std::shared_ptr<ContinuationState<T>> s, std::shared_ptr<TaskContext> c)
      : state(std::move(s)), context(std::move(c)), keep(context->owner.lock()) {}
  HandlerLife(const HandlerLife&) = delete;
  HandlerLife& operator=(const HandlerLife&) = delete;
  ~HandlerLife() {
    if (!state->resumed && context->onAbandoned) std::exchange(context->onAbandoned, nullptr)();
  }
};

template <class T, class Start>
struct ContinuationAwaiter {
  Start start;
  std::shared_ptr<ContinuationState<T>> state = std::make_shared<ContinuationState<T>>();

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto life = std::make_shared<HandlerLife<T>>(state, h.promise().context);
    std::function<void(T)> resume = [life, h](T value) {
      if (life->state->resumed) return;
      life->state->resumed = true;
      life->state->value.emplace(std::move(value));
      scheduleResume(life->context, h);
    };
    start(std::move(resume));
  }
  T await_resume() { return std::move(*state->value); }
};

}  // namespace detail

template <class T, class Start>
auto withContinuation(Start start) {
  return detail::ContinuationAwaiter<T, Start>{std::move(start)};
}

}  // namespace base
