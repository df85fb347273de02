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
