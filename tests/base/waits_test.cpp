// Each logical thread that waits has a stack of its own: its wait ends at its
// own deadline (or when its condition holds), whatever another thread that
// runs meanwhile waits for.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/dispatch.h"
#include "base/scheduler.h"
#include "base/task.h"

namespace base {
namespace {

// Checks blocking waits made in the middle of ordinary code, where a thread stops inside a call
// while others run. Most tests block a queue's closure with blockCurrentUntil, advance the clock
// past or short of its deadline, and look at when and in what order the closures went on. The
// teardown tests instead leave waits unfinished and check that their stacks are unwound, so that
// destructors run but the code after the wait does not.
class WaitsTest : public ::testing::Test {
 protected:
  Scheduler scheduler;
  // Has to stay below `scheduler`, since members are initialised in the order of their
  // declaration.
  const Instant start = scheduler.now();

  double elapsed() const { return (scheduler.now() - start).count(); }
  Instant at(double seconds) const { return start + Seconds(seconds); }
  // Blocks the calling thread until `seconds` into the test.
  void waitUntil(double seconds) {
    scheduler.blockCurrentUntil([] { return false; }, at(seconds));
  }
};

TEST_F(WaitsTest, AWaitEndsAtItsOwnDeadlineWhateverAThreadThatRunsMeanwhileWaitsFor) {
  enum class Place { inWork, outsideWork };
  struct Case {
    const char* name;
    Place place;                   // where A waits: in a queue's work, or the test's own call
    std::optional<double> aUntil;  // A's deadline; none: A waits for a signal at 0.5 s
    double bUntil;                 // B starts at 0.1 s and waits until then
    double aResumes;
    double bResumes;
  };
  // The first row is the telling one. B begins its wait on top of A's, at 0.1 s, and stays until
  // 1.0 s; if both shared one stack, A could not return before B did and would resume at 1.0 s
  // instead of 0.5 s.
  const Case cases[] = {
      {"A until 0.5, B meanwhile until 1.0", Place::inWork, 0.5, 1.0, 0.5, 1.0},
      {"A until 1.0, B meanwhile until 0.5", Place::inWork, 1.0, 0.5, 1.0, 0.5},
      {"A for a signal at 0.5, B meanwhile until 1.0", Place::inWork, std::nullopt, 1.0, 0.5, 1.0},
      {"outside work: A until 0.5, B meanwhile until 1.0", Place::outsideWork, 0.5, 1.0, 0.5, 1.0},
      {"outside work: A until 1.0, B meanwhile until 0.5", Place::outsideWork, 1.0, 0.5, 1.0, 0.5},
      {"outside work: A for a signal at 0.5, B meanwhile until 1.0", Place::outsideWork,
       std::nullopt, 1.0, 0.5, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comes before the semaphore and the queues, which are given no scheduler and must run on this
    // clock, not the fixture's.
    Scheduler own;  // each case on a fresh clock
    const Instant begin = own.now();
    const auto secondsIn = [&] { return (own.now() - begin).count(); };
    std::optional<double> aResumed;
    std::optional<double> bResumed;
    DispatchSemaphore signal;
    DispatchQueue signaller("com.example.signaller");
    signaller.asyncAfter(0.5s, [signal]() mutable { signal.signal(); });
    DispatchQueue b("com.example.b");
    b.asyncAfter(0.1s, [&] {
      own.blockCurrentUntil([] { return false; }, begin + Seconds(c.bUntil));
      bResumed = secondsIn();
    });
    const auto waitA = [&] {
      if (c.aUntil) {
        own.blockCurrentUntil([] { return false; }, begin + Seconds(*c.aUntil));
      } else {
        // The timeout of 2 s lies well after the signal at 0.5 s, so true here means that the
        // signal ended the wait.
        EXPECT_TRUE(signal.wait(2s));
      }
      aResumed = secondsIn();
    };
    if (c.place == Place::inWork) {
      DispatchQueue a("com.example.a");
      a.async(waitA);
      own.advanceBy(2s);
    } else {
      waitA();
      // An absolute time, because waitA has itself already moved the clock, to 0.5 or 1.0 s. Both
      // branches thus end at 2 s, after B has resumed.
      own.advanceTo(begin + 2s);
    }
    ASSERT_TRUE(aResumed && bResumed);
    EXPECT_NEAR(*aResumed, c.aResumes, 1e-9);
    EXPECT_NEAR(*bResumed, c.bResumes, 1e-9);
  }
}

TEST_F(WaitsTest, TheClockStopsWhereAdvancedToAndThePendingDeadlineIsNextDue) {
  std::vector<std::string> seen;
  DispatchQueue queue("com.example.reader");
  queue.async([&] {
    waitUntil(0.3);
    seen.push_back("read at " + std::to_string(elapsed()));
  });
  scheduler.advanceBy(0.1s);
  EXPECT_NEAR(elapsed(), 0.1, 1e-9);
  EXPECT_TRUE(seen.empty());
  // A blocked thread's deadline counts as due work, so a caller can step from one due time to the
  // next without missing a wait's end.
  ASSERT_TRUE(scheduler.nextDue());
  EXPECT_NEAR((*scheduler.nextDue() - start).count(), 0.3, 1e-9);
  scheduler.advanceTo(*scheduler.nextDue());
  EXPECT_EQ(seen, (std::vector<std::string>{"read at " + std::to_string(0.3)}));
}

TEST_F(WaitsTest, WaitsWithOneDeadlineGoOnInTheOrderTheyBeganAfterTheWorkDueThen) {
  std::vector<std::string> order;
  DispatchQueue first("com.example.first");
  DispatchQueue second("com.example.second");
  // The queue named second starts waiting first, so the expected order follows the start of the
  // waits and not the creation of the queues. The main queue's work was submitted last, yet it
  // runs before either wait goes on.
  second.asyncAfter(0.1s, [&] {
    waitUntil(0.5);
    order.push_back("second, waiting since 0.1");
  });
  first.asyncAfter(0.2s, [&] {
    waitUntil(0.5);
    order.push_back("first, waiting since 0.2");
  });
  DispatchQueue::main().asyncAfter(0.5s, [&] { order.push_back("work due at 0.5"); });
  scheduler.advanceBy(1s);
  EXPECT_EQ(order, (std::vector<std::string>{"work due at 0.5", "second, waiting since 0.1",
                                             "first, waiting since 0.2"}));
}

TEST_F(WaitsTest, AWaitingThreadIsItselfAgainWhenItGoesOn) {
  DispatchQueue queue("com.example.reader");
  std::optional<std::string> after;
  queue.async([&] {
    waitUntil(0.5);
    after = scheduler.currentThreadName();
  });
  DispatchQueue::main().asyncAfter(0.2s, [&] { EXPECT_TRUE(scheduler.isMainThread()); });
  scheduler.advanceBy(1s);
  EXPECT_EQ(after, "com.example.reader");
  EXPECT_TRUE(scheduler.isMainThread());
}

TEST_F(WaitsTest, WorkThatThrowsAfterAWaitThrowsOutOfTheLoopThatTookItUp) {
  DispatchQueue queue("com.example.reader");
  queue.async([&] {
    waitUntil(0.5);
    throw std::runtime_error("after the wait");
  });
  scheduler.advanceBy(0.2s);
  // The closure started under the previous advance but resumes at 0.5 s under this one, so the
  // exception must surface here, and the main thread must be current again afterwards.
  EXPECT_THROW(scheduler.advanceBy(1s), std::runtime_error);
  EXPECT_TRUE(scheduler.isMainThread());
}

// Holds `held` in its frame while it waits.
Task<void> readInTask(bool& after, std::shared_ptr<int> held) {
  const std::shared_ptr<int> kept = std::move(held);
  auto& s = Scheduler::current();
  // This blocks the thread inside the coroutine's body instead of suspending it with co_await, so
  // at teardown a stack has to be unwound as well as the coroutine frame freed.
  s.blockCurrentUntil([] { return false; }, s.now() + 10s);
  after = true;
  co_return;
}

TEST(WaitsTeardownTest, AStackStillWaitingWhenTheSchedulerGoesIsUnwoundWithoutGoingOn) {
  // The frames' own objects are freed (the leak checker sees to the rest),
  // and nothing after the wait runs, in plain work and in a task.
  auto heldByWork = std::make_shared<int>(1);
  auto heldByTask = std::make_shared<int>(2);
  bool workWentOn = false;
  bool taskWentOn = false;
  {
    Scheduler scheduler;
    DispatchQueue queue("com.example.reader");
    queue.async([&workWentOn, held = heldByWork] {
      // Owned only by the waiting stack: dropping that stack without running its destructors would
      // leak the vector.
      const auto frame = std::make_unique<std::vector<int>>(1000, 7);
      auto& s = Scheduler::current();
      s.blockCurrentUntil([] { return false; }, s.now() + 10s);
      workWentOn = true;
    });
    auto handle = detached(QoS::utility, readInTask(taskWentOn, heldByTask));
    scheduler.advanceBy(1s);
    // One count is the test's and the other the queued closure's, still held at 1 s into its wait
    // of 10 s. The return to 1 below shows that the closure was destroyed.
    EXPECT_EQ(heldByWork.use_count(), 2);
  }
  EXPECT_FALSE(workWentOn);
  EXPECT_FALSE(taskWentOn);
  EXPECT_EQ(heldByWork.use_count(), 1);
  EXPECT_EQ(heldByTask.use_count(), 1);
}

TEST(WaitsTeardownTest, AbandonedWaitsUnwindWhileWhatTheyPointAtStillExists) {
  Scheduler scheduler;
  struct Reader {
    std::vector<std::string>* log;
    ~Reader() { log->push_back("reader unwound"); }
  };
  std::vector<std::string> log;
  {
    DispatchQueue queue("com.example.reader");
    queue.async([&log] {
      const Reader reader{&log};
      auto& s = Scheduler::current();
      s.blockCurrentUntil([] { return false; }, s.now() + 10s);
      log.push_back("went on");
    });
    scheduler.advanceBy(0.5s);
    // The reader's destructor writes to `log`, which is declared after the scheduler and so
    // destroyed before it. Unwinding here, rather than in the scheduler's destructor, lets it
    // write while the vector exists; the log's order shows that the unwinding is done before the
    // call returns.
    scheduler.abandonWaits();
    log.push_back("abandoned");
  }
  EXPECT_EQ(log, (std::vector<std::string>{"reader unwound", "abandoned"}));
  // The scheduler goes on working afterwards.
  bool ran = false;
  DispatchQueue::main().async([&] { ran = true; });
  scheduler.advanceBy(0.1s);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace base
