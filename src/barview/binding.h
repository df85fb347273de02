#pragma once
// Two-way access to a value that another view keeps in its state: a drop
// delegate sets the bar view's drop target through it.

#include <functional>

namespace strandle {

template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(T)> set;
};

}  // namespace strandle
