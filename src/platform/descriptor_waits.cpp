/*
 * Draws every wait from one atomic budget of milliseconds, shared by the calling threads.
 */
#include "platform/descriptor_waits.h"

#include <thread>

namespace platform {

DescriptorWaits::DescriptorWaits(std::chrono::milliseconds all) : all_(all), left_(all.count()) {}

void DescriptorWaits::reset() {
  left_ = all_.count();
  hasGivenUp_ = false;
}

bool DescriptorWaits::sleep(std::chrono::milliseconds wait) {
  std::int64_t left = left_.load();
  // A failed exchange reloads left, so the check runs again; with 5 left, a wait of 8 is refused
  // whole.
  do {
    if (left < wait.count()) {
      hasGivenUp_ = true;
      return false;
    }
  } while (!left_.compare_exchange_weak(left, left - wait.count()));
  std::this_thread::sleep_for(wait);
  return true;
}

}  // namespace platform
