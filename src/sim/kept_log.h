#pragma once
// The simulated Mac's log store: the entries the program logged, oldest
// first. A Mac's store keeps what fits in its space and lets the oldest go;
// this one keeps the latest `kept` entries, so a Mac that runs for hours
// holds no more than its last stretch. A run that writes its whole log asks
// for every entry. Main thread (the scheduler's log sink).

#include <cstddef>
#include <deque>
#include <limits>

#include "base/log.h"

namespace sim {

class KeptLog : public base::LogSink {
 public:
  static constexpr std::size_t kEvery = std::numeric_limits<std::size_t>::max();

  explicit KeptLog(std::size_t kept) : kept_(kept) {}

  void write(const base::LogEntry& entry) override {
    if (kept_ == 0) return;
    if (entries_.size() >= kept_) entries_.pop_front();
    entries_.push_back(entry);
  }
  const std::deque<base::LogEntry>& entries() const { return entries_; }

 private:
  std::size_t kept_;
  std::deque<base::LogEntry> entries_;
};

}  // namespace sim
