#pragma once
// Opening while the process has no descriptor free. A Mac app may have only
// 256 files open, and a walk that finds none free first lets go of what it
// keeps open itself, then waits, a little longer each time, for another part
// of the process to close some: a few seconds in all for a whole walk, shared
// by its threads, so that a process that keeps every descriptor has the walk
// give up soon rather than wait at every folder. Any thread.
//
//   DescriptorWaits waits;
//   Descriptor inner = waits.open([&] { return top.openChild("inner"); });

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/descriptor.h"

namespace platform {

class DescriptorWaits {
 public:
  static constexpr std::chrono::milliseconds kAll{5000};

  // `all` to spend waiting in the whole walk; none for a walk that never waits.
  explicit DescriptorWaits(std::chrono::milliseconds all = kAll);

  // Opens with `open` until it gives a descriptor or fails for another
  // reason than a lack of descriptors. Before each new try `makeRoom` lets
  // go of something the caller keeps open, if it still keeps anything (it
  // says whether it did); once it keeps nothing, the tries wait as long as
  // time is left. Then the last failure stands.
  template <class Open, class MakeRoom>
  Descriptor open(Open&& open, MakeRoom&& makeRoom) {
    std::chrono::milliseconds wait{1};
    for (;;) {
      Descriptor opened = open();
      if (!opened.isOutOfDescriptors()) return opened;
      if (makeRoom()) continue;
      if (!sleep(wait)) return opened;
      wait = std::min(wait * 2, kLongestWait);
    }
  }
  template <class Open>
  Descriptor open(Open&& open) {
    return this->open(open, [] { return false; });
  }

  // Whether a try went without a descriptor for want of time left.
  bool hasGivenUp() const { return hasGivenUp_; }
  // The whole time again, for the next walk.
  void reset();

 private:
  static constexpr std::chrono::milliseconds kLongestWait{200};

  // Sleeps `wait` when the walk has that long left; whether it did.
  bool sleep(std::chrono::milliseconds wait);

  const std::chrono::milliseconds all_;
  std::atomic<std::int64_t> left_;
  std::atomic<bool> hasGivenUp_{false};
};

}  // namespace platform
