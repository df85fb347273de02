// Coroutine tasks sleep on the virtual clock, end a sleep early when
// cancelled, and hand results between threads.

#include "base/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {
namespace {

// Runs small coroutines through runOnMain, detached, onMain and TaskGroup, and checks when they
// finish, on which thread, and with what result. Each test starts a task, moves the scheduler's
// clock so that its sleeps come due, and reads the outcome from the handle. Cancellation is
// cooperative: it ends the sleep, after which the coroutine goes on and asks isCancelled itself.
// The last tests leave tasks asleep to check that the scheduler's end frees them.
class TaskTest : public ::testing::Test {
 protected:
  Scheduler scheduler;
};

Task<void> hop(std::vector<double>& hops, Instant start) {
  while (!isCancelled()) {
    hops.push_back((continuousNow() - start).count());
    co_await sleep(0.6s);
  }
}

TEST_F(TaskTest, SleepsOnTheContinuousClock) {
  std::vector<double> hops;
  auto handle = runOnMain(hop(hops, scheduler.now()));
  // The loop records at 0, 0.6 and 1.2 s and is asleep until 1.8 s when the clock stops.
  scheduler.advanceBy(1.3s);
  EXPECT_EQ(hops.size(), 3u);
  EXPECT_NEAR(hops[2], 1.2, 1e-9);
  handle.cancel();
  scheduler.advanceBy(0.001s);
  EXPECT_TRUE(handle.isFinished());
}

Task<std::string> restAfter(Seconds d) {
  co_await sleep(d);
  co_return isCancelled() ? "cancelled" : "rested";
}

TEST_F(TaskTest, CancelEndsASleepEarlyWithoutError) {
  auto handle = runOnMain(restAfter(5s));
  const Instant start = scheduler.now();
  scheduler.advanceBy(1s);
  handle.cancel();
  // Advancing by nothing runs the work due now, here the cancelled task's resumption, without
  // moving the clock. The task thus ends at 1 s rather than at 5 s.
  scheduler.advanceBy(0s);
  ASSERT_TRUE(handle.isFinished());
  EXPECT_EQ(*handle.result(), "cancelled");
  EXPECT_DOUBLE_EQ((scheduler.now() - start).count(), 1.0);
}

Task<int> readWindows(int count) {
  co_await sleep(0.2s);
  co_return count * 2;
}

Task<void> refresh(std::vector<std::string>& log, Scheduler& scheduler) {
  auto read = detached(QoS::userInitiated, readWindows(21));
  const int value = co_await read.value();
  log.push_back("awaited " + std::to_string(value));
  co_await resumeOnMain();
  log.push_back(scheduler.isMainThread() ? "back on main" : "elsewhere");
}

TEST_F(TaskTest, DetachedTaskHandsItsResultBackToMain) {
  std::vector<std::string> log;
  auto handle = detached(QoS::utility, refresh(log, scheduler));
  // The inner task sleeps until 0.2 s, so at 0.1 s the outer one is still waiting for its value
  // and has logged nothing.
  scheduler.advanceBy(0.1s);
  EXPECT_TRUE(log.empty());
  scheduler.advanceBy(0.2s);
  EXPECT_EQ(log, (std::vector<std::string>{"awaited 42", "back on main"}));
  EXPECT_TRUE(handle.isFinished());
}

TEST_F(TaskTest, ADetachedTasksThreadEndsWithTheTask) {
  auto handle = detached(QoS::userInitiated, readWindows(21));
  const ThreadId thread = handle.context()->executor;
  scheduler.advanceBy(0.1s);
  EXPECT_TRUE(scheduler.isAlive(thread));
  scheduler.advanceBy(0.2s);
  ASSERT_TRUE(handle.isFinished());
  EXPECT_EQ(*handle.result(), 42);
  // A long run starts a detached task every few tenths of a second: their
  // threads' records must not pile up.
  EXPECT_FALSE(scheduler.isAlive(thread));
  EXPECT_TRUE(scheduler.isAlive(scheduler.mainThread()));
}

Task<int> inner() {
  co_await sleep(1s);
  co_return isCancelled() ? -1 : 1;
}
Task<int> outer() {
  co_return co_await inner();
}

TEST_F(TaskTest, AnAwaitedTaskSharesItsCallersCancellation) {
  auto handle = runOnMain(outer());
  scheduler.advanceBy(0.5s);
  // Only the outer task has a handle, and inner's sleep would last until 1 s. A result of -1 at
  // 0.5 s therefore means that the cancellation reached inner and its value came back through
  // outer.
  handle.cancel();
  scheduler.advanceBy(0s);
  ASSERT_TRUE(handle.isFinished());
  EXPECT_EQ(*handle.result(), -1);
}

Task<int> capture(int i) {
  // Later children sleep less: 0.3, 0.2 and 0.1 s for 1, 2 and 3, so they finish in reverse order.
  co_await sleep(Seconds(0.1 * (4 - i)));
  co_return i;
}
Task<std::vector<int>> captureAll() {
  TaskGroup<int> group(QoS::userInitiated);
  for (int i = 1; i <= 3; ++i) group.add(capture(i));
  co_return co_await group.all();
}

TEST_F(TaskTest, TaskGroupCollectsEveryChild) {
  auto handle = runOnMain(captureAll());
  // Enough for the longest sleep of 0.3 s, but not for the three in a row, which would take 0.6 s:
  // the children must overlap.
  scheduler.advanceBy(0.5s);
  ASSERT_TRUE(handle.isFinished());
  auto values = *handle.result();
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

Task<std::string> mainHop() {
  co_return co_await onMain([] { return Scheduler::current().isMainThread() ? "main" : "other"; });
}

TEST_F(TaskTest, OnMainRunsTheBlockOnTheMainThread) {
  auto handle = detached(QoS::utility, mainHop());
  scheduler.advanceBy(0s);
  ASSERT_TRUE(handle.isFinished());
  EXPECT_EQ(*handle.result(), "main");
}

TEST_F(TaskTest, PendingTasksAreFreedWithTheScheduler) {
  // Leaves a task asleep; the sanitizers catch a leak or a use after free.
  auto handle = runOnMain(restAfter(100s));
  scheduler.advanceBy(1s);
  EXPECT_FALSE(handle.isFinished());
}

Task<void> awaitDetachedRest(Seconds d) {
  // The temporary handle lives until the whole co_await expression ends, so it stays in the
  // suspended frame for as long as the wait lasts.
  co_await detached(QoS::userInitiated, restAfter(d)).value();
}

TEST_F(TaskTest, TasksWaitingOnPendingTasksAreFreedWithTheScheduler) {
  // The awaited task never runs before the scheduler goes; the sanitizers
  // catch a leak.
  auto handle = runOnMain(awaitDetachedRest(100s));
  scheduler.advanceBy(1s);
  EXPECT_FALSE(handle.isFinished());
}

// What a task's owner keeps of it: the task holds the owner in turn.
struct Owner {
  std::optional<TaskHandle<void>> pending;
};

// The unused parameter matters: its copy in the coroutine frame keeps the owner alive until that
// frame is destroyed, closing the circle of owner, handle and task.
Task<void> holdWhileResting([[maybe_unused]] std::shared_ptr<Owner> owner, Seconds d) {
  co_await sleep(d);
}

TEST(AbandonedTaskTest, ATaskThatCanNeverGoOnLetsGoOfWhatHoldsItsHandle) {
  std::weak_ptr<Owner> watched;
  {
    Scheduler scheduler;
    auto owner = std::make_shared<Owner>();
    watched = owner;
    owner->pending = runOnMain(holdWhileResting(owner, 100s));
    owner.reset();
    scheduler.advanceBy(1s);
    EXPECT_FALSE(watched.expired());  // its task holds it
  }
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace base
