// Child processes: recorded with their arguments, never run; sudo -n refuses
// without the sudoers grant, as no password can be asked for.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

class ProcessesTest : public SimTest {};

TEST_F(ProcessesTest, SudoRunsPmsetOnlyWithTheSudoersGrant) {
  const std::vector<std::string> pmset = {"/usr/bin/sudo", "-n", "/usr/bin/pmset", "-a",
                                          "disablesleep",  "1"};
  for (const bool grant : {false, true}) {
    SCOPED_TRACE(grant);
    load(grant ? R"({"sudoersGrant": true})" : "{}");
    const auto result = platform::Platform::current().processes().runAndWait(pmset);
    EXPECT_FALSE(result.launchError);
    EXPECT_EQ(result.exitStatus, grant ? 0 : 1);
    EXPECT_EQ(result.standardError.empty(), grant);
    ASSERT_EQ(mac_->processesRun().size(), 1u);
    EXPECT_EQ(mac_->processesRun()[0].arguments, pmset);
    EXPECT_EQ(mac_->processesRun()[0].exitStatus, grant ? 0 : 1);
  }
  // Other programs are not concerned.
  EXPECT_EQ(
      platform::Platform::current().processes().runAndWait({"/usr/sbin/screencapture"}).exitStatus,
      0);
}

// A desk scripts how long a program's children run and how they exit, by the
// program sudo runs or by the executable: a wait for the child lasts that
// long, and a child started while another of the same program still runs is
// noted, in the state and in the dump.
TEST_F(ProcessesTest, AChildRunsAsLongAsTheDeskSaysAndOverlapsAreNoted) {
  load(R"({"sudoersGrant": true,
           "childProcesses": {"/usr/bin/pmset": {"duration": 2},
                              "/usr/sbin/screencapture": {"exitStatus": 1, "duration": 0.5}}})");
  auto& processes = platform::Platform::current().processes();
  const std::vector<std::string> on = {"/usr/bin/sudo", "-n", "/usr/bin/pmset", "-a",
                                       "disablesleep",  "1"};
  auto off = on;
  off.back() = "0";
  const base::Instant start = scheduler_.now();
  EXPECT_EQ(processes.runAndWait(on).exitStatus, 0);
  EXPECT_EQ(scheduler_.now() - start, base::Seconds(2));
  EXPECT_EQ(mac_->sleepDisabled(), true);

  // Two at once: the second starts while the first runs; a screen capture
  // beside them is another program.
  std::vector<int> statuses;
  const auto note = [&](const platform::ChildResult& r) { statuses.push_back(r.exitStatus); };
  processes.run(off, note);
  processes.run(on, note);
  processes.run({"/usr/sbin/screencapture", "-i"}, note);
  scheduler_.advanceBy(base::Seconds(1.9));
  EXPECT_EQ(statuses, std::vector<int>{1});
  scheduler_.advanceBy(base::Seconds(0.1));
  EXPECT_EQ(statuses, (std::vector<int>{1, 0, 0}));

  const auto& runs = mac_->processesRun();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_FALSE(runs[0].overlapped);
  EXPECT_FALSE(runs[1].overlapped);
  EXPECT_TRUE(runs[2].overlapped);
  EXPECT_FALSE(runs[3].overlapped);
  EXPECT_EQ(mac_->dump()["processesOverlapping"], nlohmann::json::array({on}));
}

// As a child's termination handler does, the completion of a run comes on
// a background thread when the child exits, a failed launch included.
TEST_F(ProcessesTest, ARunsCompletionComesOffTheMainThreadWhenTheChildEnds) {
  load("{}");
  for (const std::string program : {"/usr/bin/true", ""}) {
    SCOPED_TRACE(program);
    std::optional<bool> onMain;
    std::optional<platform::ChildResult> result;
    platform::Platform::current().processes().run({program}, [&](const platform::ChildResult& r) {
      onMain = base::Scheduler::current().isMainThread();
      result = r;
    });
    scheduler_.advanceBy(base::Seconds(0.049));
    EXPECT_FALSE(onMain);
    scheduler_.advanceBy(base::Seconds(0.002));
    EXPECT_EQ(onMain, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->launchError.has_value(), program.empty());
  }
}

}  // namespace
}  // namespace sim
