#pragma once
// One observable field of the model. Reading is plain; a write stores the
// value every time and tells the observers when the value changed (sets
// and maps compared without regard to order), or on every write with
// `Notify::always` (the published tiles and the drag origin: their observers
// hear of every write, an equal value too). An edit in place always tells
// the observers, whether or not it changed anything.

#include <functional>
#include <utility>

#include "base/observable.h"

namespace strandle {

enum class Notify { onChange, always };

template <class T, Notify Rule = Notify::onChange>
class Tracked {
 public:
  Tracked() = default;
  explicit Tracked(T initial) : value_(std::move(initial)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  void set(T value) {
    bool changed = true;
    if constexpr (Rule == Notify::onChange) changed = !(value == value_);
    value_ = std::move(value);
    if (changed) changed_.emit();
  }
  // Writes the value it holds again, as `set` with an equal value would,
  // without the copy: observers are told by the same rule (on every write
  // with `Notify::always`, else not at all).
  void setSame() {
    if constexpr (Rule == Notify::always) changed_.emit();
  }
  // Changes the value in place and always tells the observers.
  template <class F>
  void edit(F&& change) {
    std::forward<F>(change)(value_);
    changed_.emit();
  }

  [[nodiscard]] base::Subscription observe(std::function<void()> observer) {
    return changed_.observe(std::move(observer));
  }

 private:
  T value_{};
  base::Signal<> changed_;
};

}  // namespace strandle
