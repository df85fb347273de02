#pragma once
// The unified log store: every entry the program wrote (through base::Logger)
// is kept with its date, and the program can read its own entries of a
// period back (OSLogStore scoped to the current process).

#include <vector>

#include "base/log.h"
#include "base/time.h"

namespace platform {

class LogStore {
 public:
  virtual ~LogStore() = default;
  // The process's entries dated at or after `since`, oldest first.
  virtual std::vector<base::LogEntry> entries(base::Date since) = 0;
};

}  // namespace platform
