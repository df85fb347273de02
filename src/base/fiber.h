#pragma once
// A stack of its own for one piece of work at a time (a fiber). The scheduler
// runs every event on one, so that a logical thread that waits is set aside
// in the middle of its call, frames and all, while the other threads go on,
// and is taken up again at its own deadline, as a thread of its own would be
// on a Mac. Switching is cooperative and stays on one OS thread: the driving
// loop enters a fiber with `run` or `resume`, and the work hands control back
// by calling `suspend` or by returning. A fiber is reused for one piece of
// work after another; it belongs to the scheduler and to the OS thread that
// made it.
//
// Under AddressSanitizer every switch is announced to it, so that it knows
// which stack runs.

#include <functional>
#include <memory>

namespace base {

class Fiber {
 public:
  Fiber();
  // The fiber must be idle: its last work returned.
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // --- From the driving loop ---
  // Runs `work` on the fiber until it returns or suspends; rethrows what it
  // threw. True when it returned.
  bool run(std::function<void()> work);
  // Takes suspended work up again, as `run` does.
  bool resume();

  // --- From the work on the fiber ---
  // Hands control back to the loop that entered the fiber; returns when the
  // loop resumes it.
  void suspend();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace base
