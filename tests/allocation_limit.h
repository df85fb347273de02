#pragma once
// Work held to a number of bytes allocated, counting every allocation it
// makes (the libraries' too, freed or not), run in a child process that
// ends the moment the work goes past them: work that would take gigabytes
// fails at once and leaves the test process as it was. The address
// sanitizer's allocation hooks count; without the sanitizer the child's
// address space is limited instead.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <fstream>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define STRANDLE_ALLOCATION_LIMIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRANDLE_ALLOCATION_LIMIT_ASAN 1
#endif
#endif
#ifdef STRANDLE_ALLOCATION_LIMIT_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace strandle::testing_support {

namespace allocation_limit {

constexpr int kPastLimit = 3;

// Set in the child only, before its work starts.
inline std::size_t limit = 0;
inline std::atomic<std::size_t> allocated{0};

inline void counted(const volatile void*, std::size_t size) {
  if (allocated.fetch_add(size) + size > limit) ::_exit(kPastLimit);
}
inline void freed(const volatile void*) {}

}  // namespace allocation_limit

// Whether `work`, run in a child process, returns true having allocated at
// most `limit` bytes in all.
inline bool withinAllocations(std::size_t limit, const std::function<bool()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
#ifdef STRANDLE_ALLOCATION_LIMIT_ASAN
    allocation_limit::limit = limit;
    if (__sanitizer_install_malloc_and_free_hooks(&allocation_limit::counted,
                                                  &allocation_limit::freed) == 0)
      ::_exit(1);
#else
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto space =
        static_cast<rlim_t>(pages * static_cast<std::size_t>(::getpagesize()) + limit);
    const rlimit bound{space, space};
    if (::setrlimit(RLIMIT_AS, &bound) != 0) ::_exit(1);
#endif
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace strandle::testing_support
