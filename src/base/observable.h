#pragma once
// Observable values: a setter stores (and persists) every value it is given,
// but tells observers only when the value changed. Observers are removed when
// their Subscription goes, so an observer never outlives its owner.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace base {

// Ends an observation when destroyed.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { reset(); }
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  void reset() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }
  // Gives the subscription up without cancelling it: the callback stays with
  // its signal for as long as the signal lives (an observer never removed).
  void release() { cancel_ = nullptr; }

 private:
  std::function<void()> cancel_;
};

// A list of callbacks that can be told of a change.
template <class... Args>
class Signal {
 public:
  Signal() : list_(std::make_shared<List>()) {}
  // A signal destroyed while it emits calls no one after the observer that
  // destroyed it.
  ~Signal() { list_->callbacks.clear(); }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Subscription observe(std::function<void(Args...)> f) {
    const std::uint64_t id = list_->next++;
    list_->callbacks.emplace(id, std::move(f));
    std::weak_ptr<List> weak = list_;
    return Subscription([weak, id] {
      if (auto l = weak.lock()) l->callbacks.erase(id);
    });
  }
  void emit(Args... args) const {
    // Copy first: a callback may add or remove observers, or destroy the
    // signal's owner, so the list is held for the loop and `this` is not
    // touched after the first call.
    const std::shared_ptr<List> list = list_;
    auto callbacks = list->callbacks;
    for (auto& [id, f] : callbacks)
      if (list->callbacks.count(id)) f(args...);
  }
  std::size_t observerCount() const { return list_->callbacks.size(); }

 private:
  struct List {
    std::uint64_t next = 1;
    std::map<std::uint64_t, std::function<void(Args...)>> callbacks;
  };
  std::shared_ptr<List> list_;
};

// A value with observers. `persist` (if set) runs on every set, changed or not.
template <class T>
class Observable {
 public:
  Observable() = default;
  explicit Observable(T initial, std::function<void(const T&)> persist = nullptr)
      : value_(std::move(initial)), persist_(std::move(persist)) {}

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  void set(T v) {
    const bool changed = !(v == value_);
    value_ = std::move(v);
    if (persist_) persist_(value_);
    if (changed) changed_.emit(value_);
  }
  // Changes the value where it is, for a large value of which one part
  // changes (an entry of a map): `change` edits it and returns whether it
  // changed anything. Persisted as by `set`; observers hear only of a change.
  template <class F>
  void modify(F&& change) {
    const bool changed = std::forward<F>(change)(value_);
    if (persist_) persist_(value_);
    if (changed) changed_.emit(value_);
  }
  void setPersist(std::function<void(const T&)> persist) { persist_ = std::move(persist); }

  [[nodiscard]] Subscription observe(std::function<void(const T&)> f) {
    return changed_.observe(std::move(f));
  }

 private:
  T value_{};
  std::function<void(const T&)> persist_;
  Signal<const T&> changed_;
};

}  // namespace base
