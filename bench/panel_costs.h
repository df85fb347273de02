#pragma once
// What the panel benchmarks measure besides time: the heap in use (glibc's
// count of allocated bytes), so that a panel's extra memory is the growth
// of it while the panel is open; and seconds of real time since a point.

#include <malloc.h>

#include <chrono>

namespace bench {

inline double heapMegabytes() {
  return static_cast<double>(mallinfo2().uordblks) / 1e6;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
