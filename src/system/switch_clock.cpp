/*
 * Decides whether a log line falls inside the current switch timeline, opens a new one or stays
 * silent, checking and changing the timeline under one lock so that two threads cannot both open
 * it.
 */
#include "system/switch_clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/scheduler.h"
#include "base/time.h"

namespace strandle {

SwitchClock& SwitchClock::shared() {
  return base::Scheduler::current().processShared<SwitchClock>();
}

SwitchClock::Mark SwitchClock::mark(Kind kind) {
  const double now = base::uptime().count();
  return lock_.withLock([&] {
    if (timeline_ && now < timeline_->end) {
      // For a timeline from 10.0 to 11.5, an extending line at 11.0 moves the end to 12.5. The
      // time is read before the lock, so max keeps a late thread from pulling the end back.
      if (kind != Kind::within) timeline_->end = std::max(timeline_->end, now + kLength);
      return Mark{std::llround((now - timeline_->start) * 1000.0), Mark::State::inside};
    }
    if (kind == Kind::open) {
      timeline_ = Timeline{now, now + kLength};
      return Mark{0, Mark::State::opened};
    }
    return Mark{0, Mark::State::silent};
  });
}

bool SwitchClock::isOpen() {
  const double now = base::uptime().count();
  return lock_.withLock([&] { return timeline_ && now < timeline_->end; });
}

std::optional<SwitchClock::Timeline> SwitchClock::timeline() {
  return lock_.withLock([&] { return timeline_; });
}

std::string formatDecimal(double value, int digits) {
  return fmt::format("{:.{}f}", value, std::max(0, digits));
}

}  // namespace strandle
