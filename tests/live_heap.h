#pragma once
// Bytes of the test process's live allocations, for tests that a table or a
// cache stays within its bound however often it is fed: the address
// sanitizer's count under it, else the allocator's. Freed blocks (those the
// allocator keeps, or the sanitizer holds in quarantine) are not counted.

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define STRANDLE_LIVE_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRANDLE_LIVE_HEAP_ASAN 1
#endif
#endif
#ifdef STRANDLE_LIVE_HEAP_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace strandle {

inline std::size_t liveHeapBytes() {
#ifdef STRANDLE_LIVE_HEAP_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace strandle
