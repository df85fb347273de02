#pragma once
// The Space poll: asks the window server for the active Space every 50 ms
// (every 8 ms while a switch timeline is open) on its own serial queue
// "com.tarnell.Morvane.SpaceSwitchLog", and writes a "spaces" line to the
// switch log the moment the answer changes, with a description of every
// display's Spaces ("display 1 [D1 #3*, D2 #4, FS Editor #9]"). Started once
// by the switch log; runs for the life of the process. `start` and `report`
// may be called from any thread; the fields are touched only on the queue.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/dispatch.h"

namespace strandle {

class SpacePoll {
 public:
  static constexpr base::Seconds kSlowInterval{0.050};
  static constexpr base::Seconds kSlowLeeway{0.005};
  static constexpr base::Seconds kFastInterval{0.008};
  static constexpr base::Seconds kFastLeeway{0.001};

  SpacePoll();
  ~SpacePoll();
  SpacePoll(const SpacePoll&) = delete;
  SpacePoll& operator=(const SpacePoll&) = delete;

  // The process's poll.
  static SpacePoll& shared();

  void start();
  // Writes "<text>: <description>" inside an open timeline.
  void report(const std::string& text);

  // The description of every display's Spaces (any thread).
  static std::string spacesDescription();
  // CGSGetActiveSpace of the main connection; 0 when a function is missing.
  static std::uint64_t activeSpace();

  const base::DispatchQueue& queue() const { return queue_; }
  // For tests: the timer's state, read on any thread in this one-thread world.
  bool isFast() const { return isFast_; }
  const base::DispatchSourceTimer* timer() const { return timer_.get(); }

 private:
  void tick();

  base::DispatchQueue queue_;
  std::unique_ptr<base::DispatchSourceTimer> timer_;
  bool isFast_ = false;
  std::uint64_t activeSpace_ = 0;
};

}  // namespace strandle
