#pragma once
// A deleter for objects that are confined to the main thread but shared with
// work that may end elsewhere (a task, a queue's block, a view the platform
// lets go of on any thread). When the last reference goes away on the main
// thread the object is deleted there at once; elsewhere its deletion is
// queued on the main thread, so that its destructor never runs beside the
// main thread's work on it. Pending work dropped with the scheduler takes
// the object with it.
//
//   std::shared_ptr<Model> model(new Model, base::DestroyOnMainThread<Model>{});
//
// Used from any logical thread.

#include <memory>

#include "base/scheduler.h"

namespace base {

template <class T>
struct DestroyOnMainThread {
  void operator()(T* object) const {
    if (!Scheduler::isInstalled() || Scheduler::current().isMainThread()) {
      delete object;
      return;
    }
    // A block must be copyable: the object rides in a shared box.
    Scheduler& scheduler = Scheduler::current();
    scheduler.post(scheduler.mainThread(),
                   [held = std::make_shared<std::unique_ptr<T>>(object)] { held->reset(); });
  }
};

}  // namespace base
