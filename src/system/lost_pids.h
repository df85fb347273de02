#pragma once
// The process id of a running application, also when the workspace's object
// reports none: the process is then found by the application's executable
// path in a table of every process and its path, which is rebuilt at most
// every 2.0 s and shared by every caller under one lock (held through a
// rebuild). No instances; callable from any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/time.h"
#include "platform/workspace.h"

namespace strandle {

struct LostPIDs {
  struct Scan {
    std::map<std::string, std::int32_t> pids;  // executable path → process id
    std::optional<base::Date> time;            // absent: never built (the distant past)
  };
  static constexpr double kMaxAge = 2.0;

  // The app's pid when above 0; else the process running its executable;
  // else -1.
  static std::int32_t pid(const platform::RunningApplication& app);
  // Every process by executable path; a later process with the same path wins.
  static std::map<std::string, std::int32_t> scan();
  // The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
  static std::string repairedUTF8(std::string_view bytes);
};

}  // namespace strandle
