#pragma once
// Objects confined to the main thread whose last reference may go away on
// another thread (a task that held one, a closure released by a queue):
// their destruction is moved to the main thread, so that what a destructor
// touches (windows, observers, the model) is touched only there.
//
//   std::shared_ptr<TipController> tips = base::makeMainThreadShared<TipController>();
//   base::MainThreadUnique<FloatingPanel> panel(make().release());
//
// Released on the main thread (or with no scheduler installed), the object
// goes at once; elsewhere its destruction is queued on the main queue, and
// if the queue goes first (the scheduler shutting down), the object goes
// with it.

#include <memory>
#include <utility>

#include "base/dispatch.h"
#include "base/scheduler.h"

namespace base {

struct MainThreadDeleter {
  template <class T>
  void operator()(T* object) const {
    if (!Scheduler::isInstalled() || Scheduler::current().isMainThread()) {
      delete object;
      return;
    }
    DispatchQueue::main().async(
        [held = std::make_shared<std::unique_ptr<T>>(object)] { held->reset(); });
  }
};

template <class T>
using MainThreadUnique = std::unique_ptr<T, MainThreadDeleter>;

template <class T, class... Args>
std::shared_ptr<T> makeMainThreadShared(Args&&... args) {
  return std::shared_ptr<T>(new T(std::forward<Args>(args)...), MainThreadDeleter{});
}

template <class T, class... Args>
MainThreadUnique<T> makeMainThreadUnique(Args&&... args) {
  return MainThreadUnique<T>(new T(std::forward<Args>(args)...));
}

}  // namespace base
