#pragma once
// How many times the log says that `name` ran off the main thread: the
// fault line every main-thread check of the program writes.

#include <algorithm>
#include <cstddef>
#include <string>

#include "base/log.h"

namespace strandle::testing_support {

template <class Entries>
std::ptrdiff_t offMainThreadReports(const Entries& log, const std::string& name) {
  const std::string fault = "unexpected executor: " + name + " runs off the main thread";
  return std::count_if(log.begin(), log.end(), [&](const base::LogEntry& e) {
    return e.category == "Diagnostics" && e.message == fault;
  });
}

}  // namespace strandle::testing_support
