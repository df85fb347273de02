// The simulated Mac's log store keeps the latest entries, so a Mac that runs
// for hours holds no more than its last stretch; a run that writes its whole
// log keeps every entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "platform/log_store.h"
#include "sim_fixture.h"

namespace sim {
namespace {

class KeptLogTest : public SimTest {};

TEST_F(KeptLogTest, TheStoreKeepsTheLatestEntriesUnlessTheRunWritesItsWholeLog) {
  constexpr std::size_t kWritten = SimulatedMac::kLogEntriesKept + 500;
  struct Case {
    std::string name;
    bool keepsWholeLog;
    std::size_t kept;
    std::string oldest;
  };
  const std::vector<Case> cases = {
      {"the latest", false, SimulatedMac::kLogEntriesKept, "entry 500"},
      {"every entry", true, kWritten, "entry 0"},
  };
  const base::Logger logger("com.example.test", "Test");
  for (const Case& c : cases) {
    Options options;
    options.keepsWholeLog = c.keepsWholeLog;
    load("{}", options);
    for (std::size_t i = 0; i < kWritten; ++i) logger.notice("entry " + std::to_string(i));
    const auto& entries = mac_->logEntries();
    ASSERT_EQ(entries.size(), c.kept) << c.name;
    EXPECT_EQ(entries.front().message, c.oldest) << c.name;
    EXPECT_EQ(entries.back().message, "entry " + std::to_string(kWritten - 1)) << c.name;
    // What the program reads back from the store is what it keeps.
    const auto read = mac_->logStore().entries(base::Date::fromUnix(0));
    ASSERT_EQ(read.size(), c.kept) << c.name;
    EXPECT_EQ(read.front().message, c.oldest) << c.name;
  }
}

}  // namespace
}  // namespace sim
