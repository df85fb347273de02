#pragma once
// Weak references for objects that are not owned by a shared_ptr, and
// callbacks that do nothing once their target is gone.

#include <functional>
#include <memory>
#include <utility>

namespace base {

template <class T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(T* target, std::weak_ptr<bool> alive) : target_(target), alive_(std::move(alive)) {}
  T* get() const { return alive_.expired() ? nullptr : target_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

 private:
  T* target_ = nullptr;
  std::weak_ptr<bool> alive_;
};

// Hands out weak pointers to its owner; they expire when the factory goes.
// Declare it last among the owner's members so that it goes first.
template <class T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* owner) : owner_(owner), alive_(std::make_shared<bool>(true)) {}
  WeakPtrFactory(const WeakPtrFactory&) = delete;
  WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;
  WeakPtr<T> weak() const { return WeakPtr<T>(owner_, alive_); }
  void invalidate() { alive_ = std::make_shared<bool>(true); }

 private:
  T* owner_;
  std::shared_ptr<bool> alive_;
};

// A callback bound to `target` that does nothing once the target is gone.
template <class T, class F>
auto weakCallback(WeakPtr<T> target, F f) {
  return [target, f = std::move(f)](auto&&... args) {
    if (T* t = target.get()) f(*t, std::forward<decltype(args)>(args)...);
  };
}
template <class T, class F>
auto weakCallback(std::weak_ptr<T> target, F f) {
  return [target, f = std::move(f)](auto&&... args) {
    if (auto t = target.lock()) f(*t, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace base
