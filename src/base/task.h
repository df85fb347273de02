#pragma once
// Asynchronous tasks as C++20 coroutines, the way the program writes timed
// behaviour: `co_await sleep(0.6s)` on the continuous clock, cancellation that
// ends a sleep early (not an error: the task checks `isCancelled()` after the
// wait), tasks on the main thread or detached with a priority, awaiting another
// task, task groups, and hops to the main thread.
//
//   Task<void> hop(Tile& t) {
//     while (!isCancelled()) { t.bounce(); co_await sleep(0.6s); }
//   }
//   TaskHandle<void> h = runOnMain(hop(tile));   // later: h.cancel();
//
// A Task is lazy: it runs when started (runOnMain, detached) or awaited by
// another task, and an awaited task shares its caller's cancellation.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/scheduler.h"

namespace base {

// What a running task shares with every coroutine it awaits inline.
struct TaskContext {
  bool cancelled = false;
  ThreadId executor = 0;
  QoS priority = QoS::defaultQoS;
  // The top-level task's state: kept alive by every pending resume.
  std::weak_ptr<void> owner;
  // Set while the task waits in a sleep: ends the sleep early.
  std::function<void()> onCancel;
  // Called when the task can never go on (the handler it waited for was
  // dropped uncalled): lets go of the tasks waiting on it and of its own
  // frame, each of which could otherwise keep it, and be kept by it, for good.
  std::function<void()> onAbandoned;
  std::vector<std::weak_ptr<TaskContext>> children;

  void cancel() {
    if (cancelled) return;
    cancelled = true;
    if (auto wake = std::exchange(onCancel, nullptr)) wake();
    for (auto& weak : children)
      if (auto child = weak.lock()) child->cancel();
  }
};

namespace detail {

// The task context of the coroutine that runs now (set around every resume).
std::shared_ptr<TaskContext>& currentTaskSlot();

// Resumes `h` on the context's executor, with the context current.
void scheduleResume(const std::shared_ptr<TaskContext>& ctx, std::coroutine_handle<> h,
                    Seconds delay = Seconds(0), EventId* eventOut = nullptr);

struct PromiseBase {
  std::shared_ptr<TaskContext> context;
  std::coroutine_handle<> continuation;
  std::function<void()> onFinished;  // set for top-level tasks
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.onFinished) p.onFinished();
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() {
    try {
      throw;
    } catch (const WaitAbandoned&) {
      throw;  // a stack that unwinds for good goes on unwinding through the task
    } catch (...) {
      error = std::current_exception();
    }
  }
};

template <class T>
struct ValuePromise : PromiseBase {
  std::optional<T> value;
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct ValuePromise<void> : PromiseBase {
  void return_void() {}
  void take() {
    if (error) std::rethrow_exception(error);
  }
};

template <class Promise, class T>
struct InlineAwaiter {
  std::coroutine_handle<Promise> child;
  bool await_ready() noexcept { return !child || child.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    child.promise().context = parent.promise().context;
    child.promise().continuation = parent;
    return child;
  }
  T await_resume() { return child.promise().take(); }
};

template <class State, class T>
struct ValueAwaiter {
  std::shared_ptr<State> s;
  bool await_ready() const noexcept { return s->finished; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto& ctx = h.promise().context;
    s->waiters.push_back({ctx, h, ctx->owner.lock()});
  }
  T await_resume() const {
    if (s->error) std::rethrow_exception(s->error);
    if constexpr (!std::is_void_v<T>) return *s->result;
  }
};

template <class F, class R>
struct OnMainAwaiter {
  F f;
  std::optional<std::conditional_t<std::is_void_v<R>, std::monostate, R>> out;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto ctx = h.promise().context;
    auto keep = ctx->owner.lock();
    Scheduler::current().post(Scheduler::current().mainThread(), [this, ctx, keep, h] {
      if constexpr (std::is_void_v<R>) {
        f();
        out.emplace();
      } else {
        out.emplace(f());
      }
      scheduleResume(ctx, h);
    });
  }
  R await_resume() {
    if constexpr (!std::is_void_v<R>) return std::move(*out);
  }
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  struct promise_type : detail::ValuePromise<T> {
    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() { reset(); }

  // Awaiting a task runs it inline, sharing the caller's context.
  detail::InlineAwaiter<promise_type, T> operator co_await() && noexcept { return {h_}; }

  Handle handle() const { return h_; }
  Handle release() { return std::exchange(h_, {}); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// A started task. Dropping the handle does not cancel the task.
template <class T = void>
class TaskHandle {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

 public:
  struct State {
    Task<T> task;
    std::shared_ptr<TaskContext> context;
    bool finished = false;
    std::optional<Stored> result;
    std::exception_ptr error;
    // Tasks waiting for this one, kept alive until it finishes.
    struct Waiter {
      std::shared_ptr<TaskContext> context;
      std::coroutine_handle<> handle;
      std::shared_ptr<void> keep;
    };
    std::vector<Waiter> waiters;
  };

  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<State> s) : state_(std::move(s)) {}

  bool isValid() const { return state_ != nullptr; }
  void cancel() const {
    if (state_) state_->context->cancel();
  }
  bool isCancelled() const { return state_ && state_->context->cancelled; }
  bool isFinished() const { return state_ && state_->finished; }
  // The value once finished (std::monostate for Task<void>).
  const std::optional<Stored>& result() const { return state_->result; }
  const std::shared_ptr<TaskContext>& context() const { return state_->context; }

  // `co_await handle.value()` waits for the task to finish and gives its value.
  auto value() const { return detail::ValueAwaiter<State, T>{state_}; }

 private:
  std::shared_ptr<State> state_;
};

// Starts `task` on the logical thread `executor`.
template <class T>
TaskHandle<T> startTask(Task<T> task, ThreadId executor, QoS priority = QoS::defaultQoS) {
  using H = TaskHandle<T>;
  auto state = std::make_shared<typename H::State>();
  state->context = std::make_shared<TaskContext>();
  state->context->executor = executor;
  state->context->priority = priority;
  state->context->owner = state;
  auto h = task.handle();
  state->task = std::move(task);
  auto& promise = h.promise();
  promise.context = state->context;
  std::weak_ptr<typename H::State> weak = state;
  promise.onFinished = [weak, h] {
    auto s = weak.lock();
    if (!s) return;
    s->finished = true;
    try {
      if constexpr (std::is_void_v<T>) {
        h.promise().take();
        s->result.emplace();
      } else {
        s->result.emplace(h.promise().take());
      }
    } catch (...) {
      s->error = std::current_exception();
    }
    for (auto& w : std::exchange(s->waiters, {})) detail::scheduleResume(w.context, w.handle);
    // Free the finished frame once this resume has unwound; a detached
    // task's own thread ends with it.
    Scheduler::current().post(s->context->executor, [s] {
      s->task = Task<T>();
      Scheduler::current().retireTaskThread(s->context->executor);
    });
  };
  state->context->onAbandoned = [weak] {
    if (auto s = weak.lock()) {
      const auto waiters = std::exchange(s->waiters, {});
      // Its frame goes too: what the frame holds may hold this task's
      // handle, and the two would otherwise keep each other for good.
      s->task = Task<T>();
    }
  };
  detail::scheduleResume(state->context, h);
  return H(std::move(state));
}

// Starts `task` on the main thread (as an unstructured task started from main).
template <class T>
TaskHandle<T> runOnMain(Task<T> task) {
  return startTask(std::move(task), Scheduler::current().mainThread(), QoS::userInitiated);
}

// Starts `task` detached, on a logical thread of its own with `priority`.
template <class T>
TaskHandle<T> detached(QoS priority, Task<T> task) {
  auto& s = Scheduler::current();
  return startTask(std::move(task), s.createThread("task", ThreadKind::task, priority), priority);
}

// True when the task that runs now has been cancelled (false outside tasks).
bool isCancelled();
// The context of the task that runs now, if any.
std::shared_ptr<TaskContext> currentTask();

// `co_await sleep(d)`: waits `d` on the continuous clock; a cancel ends it early.
struct SleepAwaiter {
  Seconds duration;
  bool await_ready() const noexcept { return duration <= Seconds(0); }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    return suspendOn(h.promise().context, h);
  }
  void await_resume() const noexcept {}
  bool suspendOn(const std::shared_ptr<TaskContext>& ctx, std::coroutine_handle<> h);
};
inline SleepAwaiter sleep(Seconds d) {
  return {d};
}

// `co_await resumeOn(thread)`: continue the task on another logical thread.
struct ResumeOnAwaiter {
  ThreadId thread;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    h.promise().context->executor = thread;
    detail::scheduleResume(h.promise().context, h);
  }
  void await_resume() const noexcept {}
};
inline ResumeOnAwaiter resumeOn(ThreadId thread) {
  return {thread};
}
inline ResumeOnAwaiter resumeOnMain() {
  return {Scheduler::current().mainThread()};
}

// `co_await onMain(f)`: runs `f` on the main thread and hands its value back
// to the task, which goes on where it ran.
template <class F>
auto onMain(F f) {
  using R = std::invoke_result_t<F>;
  return detail::OnMainAwaiter<F, R>{std::move(f), std::nullopt};
}

// Child tasks that run concurrently, each on a logical thread of its own, and
// are cancelled with their parent. `co_await group.next()` gives results in the
// order the children finish; `co_await group.all()` gives all of them.
template <class T>
class TaskGroup {
 public:
  explicit TaskGroup(QoS priority = QoS::defaultQoS) : priority_(priority) {}

  void add(Task<T> child) {
    auto handle = detached(priority_, std::move(child));
    if (auto parent = currentTask()) {
      parent->children.push_back(handle.context());
      if (parent->cancelled) handle.cancel();
    }
    children_.push_back(std::move(handle));
  }
  void cancelAll() {
    for (auto& c : children_) c.cancel();
  }
  bool isEmpty() const { return children_.empty(); }

  Task<std::optional<T>> next() {
    while (!children_.empty()) {
      for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->isFinished()) {
          auto h = std::move(*it);
          children_.erase(it);
          co_return *h.result();
        }
      }
      // Wait for the first child to finish.
      co_await children_.front().value();
    }
    co_return std::nullopt;
  }

  Task<std::vector<T>> all() {
    std::vector<T> out;
    while (auto v = co_await next()) out.push_back(std::move(*v));
    co_return out;
  }

 private:
  QoS priority_;
  std::vector<TaskHandle<T>> children_;
};

}  // namespace base
