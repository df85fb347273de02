/*
 * Passes entries to the installed scheduler's sink, with that scheduler's date and thread name,
 * and formats dates as stamps.
 */
#include "base/log.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/scheduler.h"

namespace base {

void Logger::log(LogLevel level, std::string message) const {
  // With no scheduler or no sink the message is silently dropped.
  if (!Scheduler::isInstalled()) return;
  auto& s = Scheduler::current();
  LogSink* sink = s.logSink();
  if (!sink) return;
  sink->write(
      LogEntry{s.date(), subsystem_, category_, level, std::move(message), s.currentThreadName()});
}

std::string formatLogStamp(Date date) {
  const double unix = date.unixTime();
  const double whole = std::floor(unix);
  const std::time_t t = static_cast<std::time_t>(whole);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  // A fraction of 0.9996 rounds to 1000, so it is held at 999 to keep three digits.
  const int ms = std::min(999, static_cast<int>(std::lround((unix - whole) * 1000.0)));
  std::snprintf(buf, sizeof buf, "%02d-%02d %02d:%02d:%02d.%03d", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

}  // namespace base
