#pragma once
// The logging facade: entries under a subsystem and a category, at a level,
// with one public string each, stamped with the clock's date. They go to the
// log store of the Mac the program runs on (the installed scheduler's sink),
// from which the log export reads the last day back.

#include <string>
#include <utility>
#include <vector>

#include "base/time.h"

namespace base {

enum class LogLevel { defaultLevel, info, debug, error, fault };

struct LogEntry {
  Date date;
  std::string subsystem;
  std::string category;
  LogLevel level = LogLevel::defaultLevel;
  std::string message;
  std::string thread;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogEntry& entry) = 0;
};

// A sink that keeps every entry (the simulated log store, tests).
class MemoryLogSink : public LogSink {
 public:
  void write(const LogEntry& entry) override { entries_.push_back(entry); }
  const std::vector<LogEntry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
};

class Logger {
 public:
  Logger(std::string subsystem, std::string category)
      : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

  void log(LogLevel level, std::string message) const;
  // The default level.
  void notice(std::string message) const { log(LogLevel::defaultLevel, std::move(message)); }
  void debug(std::string message) const { log(LogLevel::debug, std::move(message)); }
  void error(std::string message) const { log(LogLevel::error, std::move(message)); }

  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

// "MM-dd HH:mm:ss.SSS" of a date in UTC, the stamp of exported log lines.
std::string formatLogStamp(Date date);

}  // namespace base
