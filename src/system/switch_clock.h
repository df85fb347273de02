#pragma once
// The switch clock: the one switch timeline that a Space switch opens, kept
// open 1.5 s past the last line that extends it. Every writer of the
// Space-switch log asks it whether to write and with how many milliseconds
// since the timeline opened. Any thread may ask; the timeline sits behind a
// short lock. The clock is the uptime.

#include <cstdint>
#include <optional>
#include <string>

#include "base/lock.h"

namespace strandle {

class SwitchClock {
 public:
  // What a line does to the timeline.
  enum class Kind {
    open,    // opens one, or extends the open one
    extend,  // extends the open one; nothing without one
    within,  // written only inside an open one, which it does not extend
  };

  struct Timeline {
    double start = 0;  // uptime seconds
    double end = 0;
  };

  struct Mark {
    enum class State { inside, opened, silent };
    std::int64_t milliseconds = 0;
    State state = State::silent;
  };

  static constexpr double kLength = 1.5;

  // The process's clock.
  static SwitchClock& shared();

  Mark mark(Kind kind);
  // Whether a timeline is open now, without moving its end.
  bool isOpen();
  std::optional<Timeline> timeline();

 private:
  base::UnfairLock lock_;
  std::optional<Timeline> timeline_;
};

// `value` with `digits` decimals ("%.2f" for 2), as the log lines write numbers.
std::string formatDecimal(double value, int digits);

}  // namespace strandle
