#pragma once
// A lock for short critical sections around the few tables that several
// threads share (process paths, call statistics, the switch timeline).

#include <mutex>
#include <utility>

namespace base {

class UnfairLock {
 public:
  template <class F>
  auto withLock(F&& f) {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::forward<F>(f)();
  }
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// A value guarded by its own lock.
template <class T>
class Locked {
 public:
  template <class F>
  auto withLock(F&& f) {
    return lock_.withLock([&] { return std::forward<F>(f)(value_); });
  }

 private:
  UnfairLock lock_;
  T value_{};
};

}  // namespace base
