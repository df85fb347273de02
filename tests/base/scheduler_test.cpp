// The scheduler runs work in time order on a virtual clock that moves only
// when told to.

#include "base/scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/dispatch.h"
#include "base/run_loop.h"

namespace base {
namespace {

// Checks that work given to threads, queues, run loops and timers runs at the right virtual moment
// and on the right thread. A test hands over closures that record what they did, moves the clock
// with advanceBy or a wait, and compares the record with the times it chose. The queues and run
// loops are reached without naming the fixture's scheduler, so it has to exist before they are
// used. Google Test builds a new fixture for each test, so no clock carries over.
class SchedulerTest : public ::testing::Test {
 protected:
  Scheduler scheduler;
  double elapsed(Instant start) const { return (scheduler.now() - start).count(); }
};

TEST_F(SchedulerTest, RunsWorkInTimeOrderAndEqualTimesInSubmissionOrder) {
  std::vector<std::string> order;
  const ThreadId main = scheduler.mainThread();
  scheduler.post(
      main, [&] { order.push_back("c"); }, 0.3s);
  scheduler.post(
      main, [&] { order.push_back("a"); }, 0.1s);
  scheduler.post(
      main, [&] { order.push_back("b1"); }, 0.2s);
  scheduler.post(
      main, [&] { order.push_back("b2"); }, 0.2s);
  scheduler.advanceBy(0.25s);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b1", "b2"}));
  scheduler.advanceBy(1s);
  EXPECT_EQ(order.back(), "c");
}

TEST_F(SchedulerTest, ClockStaysWhereAdvancedTo) {
  const Instant start = scheduler.now();
  scheduler.advanceBy(0.7s);
  EXPECT_NEAR(elapsed(start), 0.7, 1e-9);
  EXPECT_NEAR(Date::now().timeIntervalSince(scheduler.date().adding(-0.7s)).count(), 0.7, 1e-6);
}

TEST_F(SchedulerTest, DispatchTimerFiresWithinItsLeeway) {
  DispatchQueue queue("com.example.timer");
  DispatchSourceTimer timer(queue);
  const Instant start = scheduler.now();
  std::vector<double> fires;
  timer.schedule(0.05s, 0.05s, 0.01s);
  timer.setEventHandler([&] {
    EXPECT_EQ(scheduler.currentThread(), queue.thread());
    fires.push_back(elapsed(start));
  });
  timer.resume();
  // Firings are due at 0.05, 0.10 and 0.15 s. Stopping at 0.16 s, the last due time plus the
  // leeway of 0.01 s, admits the third even at its latest but not the fourth at 0.20 s.
  scheduler.advanceBy(0.16s);
  ASSERT_EQ(fires.size(), 3u);
  for (std::size_t i = 0; i < fires.size(); ++i) {
    const double due = 0.05 * static_cast<double>(i + 1);
    EXPECT_GE(fires[i], due - 1e-9);
    EXPECT_LE(fires[i], due + timer.leeway().count());
  }
}

TEST_F(SchedulerTest, RepeatingTimerRescheduledFrom50To8Milliseconds) {
  DispatchQueue queue("com.example.poll");
  DispatchSourceTimer timer(queue);
  int fires = 0;
  timer.schedule(0.05s, 0.05s, 0.005s);
  timer.setEventHandler([&] { ++fires; });
  timer.resume();
  scheduler.advanceBy(0.1s);
  EXPECT_EQ(fires, 2);
  // Rescheduling a running timer replaces its timing and counts from now, at 0.1 s, while the
  // handler stays set. The next 0.08 s hold 0.08 / 0.008 = 10 firings, the tenth at the very end
  // of the advance, which takes the count from 2 to 12.
  timer.schedule(0.008s, 0.008s, 0.001s);
  scheduler.advanceBy(0.08s);
  EXPECT_EQ(fires, 12);
  EXPECT_EQ(*timer.interval(), Seconds(0.008));
  timer.cancel();
  scheduler.advanceBy(1s);
  EXPECT_EQ(fires, 12);
}

TEST_F(SchedulerTest, CancelledWorkItemDoesNotRun) {
  bool ran = false;
  DispatchWorkItem item([&] { ran = true; });
  DispatchQueue::main().asyncAfter(0.5s, item);
  scheduler.advanceBy(0.2s);
  // The item is still queued for 0.5 s at this point, so cancelling through the test's own object
  // must reach the queued one. The next advance passes the due time.
  item.cancel();
  scheduler.advanceBy(1s);
  EXPECT_FALSE(ran);
}

TEST_F(SchedulerTest, RunLoopTimerRepeatsUntilInvalidated) {
  int fires = 0;
  Timer timer = RunLoop::main().scheduledTimer(0.5s, true, [&] { ++fires; });
  scheduler.advanceBy(1.6s);
  EXPECT_EQ(fires, 3);
  timer.invalidate();
  scheduler.advanceBy(2s);
  EXPECT_EQ(fires, 3);
}

// A timer its run loop keeps: the handle stops it without keeping it, and
// once stopped (also from its own block) it fires no more and lets its block,
// with what the block holds, go.
TEST_F(SchedulerTest, AKeptTimerStopsThroughItsHandleAndLetsItsBlockGo) {
  for (const bool fromItsBlock : {false, true}) {
    SCOPED_TRACE(fromItsBlock);
    int fires = 0;
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watched = held;
    // The handle sits behind a shared pointer so that the block can capture it before
    // scheduleTimer has returned its value. The block then owns the handle; if the handle owned
    // the block too, they would keep each other alive and `watched` would not expire.
    auto timer = std::make_shared<KeptTimer>();
    *timer = RunLoop::main().scheduleTimer(0.5s, true, [&fires, held, timer, fromItsBlock] {
      if (++fires == 3 && fromItsBlock) timer->invalidate();
    });
    // Leaves the block's copy as the sole owner, so `watched` expires when the block is destroyed.
    held.reset();
    scheduler.advanceBy(1.6s);
    EXPECT_EQ(fires, 3);
    EXPECT_EQ(watched.expired(), fromItsBlock);
    if (!fromItsBlock) timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watched.expired());
    scheduler.advanceBy(2s);
    EXPECT_EQ(fires, 3);
  }
}

// A thread let go by its handle goes on serving its run loop.
TEST_F(SchedulerTest, ADetachedThreadKeepsServingItsRunLoop) {
  int fires = 0;
  std::optional<Thread> thread(std::in_place, "FullScreenWatcher");
  thread->start([&] { RunLoop::current().scheduleTimer(0.1s, true, [&fires] { ++fires; }); });
  scheduler.advanceBy(0.25s);
  thread->detach();
  thread.reset();
  // Firings at 0.1 and 0.2 s came before the handle went; this advance to 0.45 s adds those at 0.3
  // and 0.4 s.
  scheduler.advanceBy(0.2s);
  EXPECT_EQ(fires, 4);
}

TEST_F(SchedulerTest, NamedThreadRunsItsPerformedBlocksAndTimers) {
  Thread thread("FullScreenWatcher");
  std::vector<std::string> seen;
  Timer keepAlive;
  thread.start([&] {
    seen.push_back(scheduler.currentThreadName());
    keepAlive = RunLoop::current().scheduledTimer(Seconds(1.0 / 60), false, [&] {
      seen.push_back("tick on " + scheduler.currentThreadName());
    });
  });
  // Long enough for the start block to run and set its timer, too short for the timer itself, due
  // at about 0.0167 s. The block performed next therefore comes before the tick.
  scheduler.advanceBy(0.001s);
  thread.runLoop().perform([&] { seen.push_back("performed"); });
  scheduler.advanceBy(0.1s);
  EXPECT_EQ(seen, (std::vector<std::string>{"FullScreenWatcher", "performed",
                                            "tick on FullScreenWatcher"}));
  EXPECT_TRUE(scheduler.isMainThread());
}

TEST_F(SchedulerTest, SemaphoreWaitLetsOtherThreadsRunAndTimesOut) {
  DispatchSemaphore started;
  Thread thread("worker");
  thread.start([&] { started.signal(); });
  // No advance precedes this: the wait itself must let the worker run, or the signal would not
  // come.
  EXPECT_TRUE(started.wait(1s));

  DispatchSemaphore never;
  const Instant before = scheduler.now();
  EXPECT_FALSE(never.wait(0.5s));
  EXPECT_DOUBLE_EQ(elapsed(before), 0.5);
}

TEST_F(SchedulerTest, BlockedThreadsOwnWorkWaitsUntilTheBlockEnds) {
  DispatchQueue queue("com.example.serial");
  std::vector<std::string> order;
  queue.async([&] {
    order.push_back("start");
    queue.async([&] { order.push_back("queued behind"); });
    DispatchQueue::main().async([&] { order.push_back("main meanwhile"); });
    // The condition never holds, so the deadline ends the block. Until then this closure still
    // occupies the serial queue, which keeps back the one queued behind it but not the main
    // queue's.
    scheduler.blockCurrentUntil([] { return false; }, scheduler.now() + 0.2s);
    order.push_back("end");
  });
  scheduler.advanceBy(1s);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "main meanwhile", "end", "queued behind"}));
}

TEST_F(SchedulerTest, WakeObserversSeeTheMainLoopSleepAndWake) {
  std::vector<bool> states;
  auto token = RunLoop::main().addObserver([&](bool awake) { states.push_back(awake); });
  DispatchQueue::main().asyncAfter(0.1s, [] {});
  DispatchQueue::main().asyncAfter(0.1s, [] {});
  DispatchQueue::main().asyncAfter(0.3s, [] {});
  // The two pieces of work due together at 0.1 s share one wake and one sleep, and the one at 0.3
  // s adds another pair: four reports, not six.
  scheduler.advanceBy(1s);
  EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
}

// The end of a program in a test: what it left queued goes unrun, and what
// that work held with it, while the clock stays and takes new work.
TEST_F(SchedulerTest, EndingTheProcessDropsQueuedWorkUnrunAndTheClockGoesOn) {
  struct Shared {
    int made = ++count();
    static int& count() {
      static int n = 0;
      return n;
    }
  };
  // Counts from here because the static survives when the test is repeated in one process. The
  // first shared object is number before + 1; after endProcess a new one must be before + 2, where
  // a surviving object would still say before + 1.
  const int before = Shared::count();
  scheduler.processShared<Shared>();
  auto held = std::make_shared<int>(0);
  const std::weak_ptr<int> watched = held;
  bool ran = false;
  DispatchQueue::main().asyncAfter(0.5s, [&ran, held] { ran = true; });
  held.reset();
  scheduler.advanceBy(0.1s);
  const Instant at = scheduler.now();

  scheduler.endProcess();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(scheduler.now(), at);
  scheduler.advanceBy(1s);
  EXPECT_FALSE(ran);
  // The next program gets its own shared objects and its work runs.
  EXPECT_EQ(scheduler.processShared<Shared>().made, before + 2);
  bool next = false;
  DispatchQueue::main().async([&] { next = true; });
  scheduler.advanceBy(0.1s);
  EXPECT_TRUE(next);
}

}  // namespace
}  // namespace base
