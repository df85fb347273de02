#pragma once
// Awaiting an interface that answers through a completion handler, the way
// the system's asynchronous calls do (fetch the shareable content, capture a
// window, ask for a permission). `withContinuation<T>` hands the start
// function a `resume` callback; the awaiting task goes on, on its own
// executor, with the first value passed to it. Later calls are ignored. A
// task whose handler is never called stays suspended.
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

template <class T, class Start>
struct ContinuationAwaiter {
  Start start;
  std::shared_ptr<ContinuationState<T>> state = std::make_shared<ContinuationState<T>>();

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    std::shared_ptr<TaskContext> ctx = h.promise().context;
    std::shared_ptr<void> keep = ctx->owner.lock();
    std::function<void(T)> resume = [state = state, ctx, keep, h](T value) {
      if (state->resumed) return;
      state->resumed = true;
      state->value.emplace(std::move(value));
      scheduleResume(ctx, h);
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
