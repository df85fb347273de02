#pragma once
// The time this thread has run, in seconds, for the frame shares the benches
// report. Other work on a shared machine stretches the wall clock but not
// this, so figures from one run compare with another's.

#include <time.h>

namespace bench {

inline double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace bench
