// Delays and instants past what the scheduler's clock holds (64-bit
// nanoseconds, about 292 years) never come, whichever way they are asked for;
// the longest delay the clock does hold still comes at its time.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "base/dispatch.h"
#include "base/run_loop.h"
#include "base/scheduler.h"
#include "base/task.h"

namespace base {
namespace {

// One way of asking for work after `delay`; `fired` is set when it comes.
// What it returns keeps the request alive (a timer, a task).
struct Way {
  const char* name;
  std::function<std::shared_ptr<void>(Seconds delay, std::shared_ptr<bool> fired)> ask;
};

Task<void> sleepFor(Seconds d, std::shared_ptr<bool> fired) {
  co_await sleep(d);
  if (!isCancelled()) *fired = true;
}

const Way kWays[] = {
    {"Post",
     [](Seconds d, std::shared_ptr<bool> fired) {
       auto& s = Scheduler::current();
       s.post(
           s.mainThread(), [fired] { *fired = true; }, d);
       return std::shared_ptr<void>();
     }},
    {"PostAt",
     [](Seconds d, std::shared_ptr<bool> fired) {
       auto& s = Scheduler::current();
       s.postAt(
           s.mainThread(), [fired] { *fired = true; }, s.now() + d);
       return std::shared_ptr<void>();
     }},
    {"RunLoopTimer",
     [](Seconds d, std::shared_ptr<bool> fired) {
       return std::static_pointer_cast<void>(std::make_shared<Timer>(
           RunLoop::main().scheduledTimer(d, true, [fired] { *fired = true; })));
     }},
    {"AsyncAfter",
     [](Seconds d, std::shared_ptr<bool> fired) {
       DispatchQueue::main().asyncAfter(d, [fired] { *fired = true; });
       return std::shared_ptr<void>();
     }},
    {"SourceTimer",
     [](Seconds d, std::shared_ptr<bool> fired) {
       auto timer = std::make_shared<DispatchSourceTimer>(DispatchQueue::main());
       timer->schedule(d, d, Seconds(0));
       timer->setEventHandler([fired] { *fired = true; });
       timer->resume();
       return std::static_pointer_cast<void>(timer);
     }},
    {"TaskSleep",
     [](Seconds d, std::shared_ptr<bool> fired) {
       return std::static_pointer_cast<void>(
           std::make_shared<TaskHandle<void>>(runOnMain(sleepFor(d, fired))));
     }},
    {"SemaphoreTimeout",
     [](Seconds d, std::shared_ptr<bool> fired) {
       // A wait whose time-out cannot be held waits as one without any.
       auto never = std::make_shared<DispatchSemaphore>(0);
       DispatchQueue("com.example.waiter").async([never, d, fired] {
         if (!never->wait(d)) *fired = true;
       });
       return std::static_pointer_cast<void>(never);
     }},
};

struct Case {
  const char* name;
  double seconds;
};

void PrintTo(const Way& w, std::ostream* os) {
  *os << w.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Case kTooLong[] = {
    {"TenBillionSeconds", 1e10},
    {"OneE300Seconds", 1e300},
    {"Largest", std::numeric_limits<double>::max()},
    {"Infinite", std::numeric_limits<double>::infinity()},
};

class ClockRangeTest : public ::testing::TestWithParam<std::tuple<Way, Case>> {
 protected:
  Scheduler scheduler;
};

TEST_P(ClockRangeTest, ADelayTooLongToHoldNeverComes) {
  const auto& [way, c] = GetParam();
  auto fired = std::make_shared<bool>(false);
  const auto keep = way.ask(Seconds(c.seconds), fired);
  scheduler.advanceBy(0s);
  EXPECT_FALSE(*fired);
  scheduler.advanceBy(Seconds(1e9));
  EXPECT_FALSE(*fired);
  // Even at the end of the clock.
  scheduler.advanceBy(Seconds(1e12));
  EXPECT_FALSE(*fired);
  EXPECT_FALSE(scheduler.nextDue() && scheduler.nextDue()->sinceBoot > Seconds(9.3e9));
}

INSTANTIATE_TEST_SUITE_P(Ways, ClockRangeTest,
                         testing::Combine(testing::ValuesIn(kWays), testing::ValuesIn(kTooLong)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

class LongestDelayTest : public ::testing::TestWithParam<Way> {
 protected:
  Scheduler scheduler;
};

// About 285 years: the clock holds it, so it comes, and on time.
TEST_P(LongestDelayTest, TheLongestDelayTheClockHoldsComesAtItsTime) {
  auto fired = std::make_shared<bool>(false);
  const auto keep = GetParam().ask(Seconds(9e9), fired);
  scheduler.advanceBy(Seconds(9e9 - 1));
  EXPECT_FALSE(*fired);
  scheduler.advanceBy(Seconds(2));
  EXPECT_TRUE(*fired);
}

INSTANTIATE_TEST_SUITE_P(Ways, LongestDelayTest, testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClockRangeEdgeTest, AnInstantLongPastOrNotANumberIsNowOrNever) {
  Scheduler scheduler;
  std::string order;
  scheduler.postAt(
      scheduler.mainThread(), [&] { order += "past "; },
      Instant{Seconds(-std::numeric_limits<double>::infinity())});
  scheduler.postAt(
      scheduler.mainThread(), [&] { order += "nan "; }, Instant{Seconds(std::nan(""))});
  scheduler.post(
      scheduler.mainThread(), [&] { order += "nan-delay "; }, Seconds(std::nan("")));
  scheduler.advanceBy(0s);
  EXPECT_EQ(order, "past ");
  scheduler.advanceBy(Seconds(1e12));
  EXPECT_EQ(order, "past ");
}

TEST(ClockRangeEdgeTest, AnAdvanceByNotANumberLeavesTheClock) {
  Scheduler scheduler;
  bool ran = false;
  scheduler.post(
      scheduler.mainThread(), [&] { ran = true; }, 1s);
  const Instant before = scheduler.now();
  scheduler.advanceBy(Seconds(std::nan("")));
  scheduler.advanceTo(Instant{Seconds(std::nan(""))});
  EXPECT_EQ(scheduler.now(), before);
  EXPECT_FALSE(ran);
}

// A wait outside any work with nothing left that could end it gives up
// without moving the clock to its end.
TEST(ClockRangeEdgeTest, AWaitWithoutDeadlineGivesUpWhereTheLastWorkRan) {
  Scheduler scheduler;
  const ThreadId other = scheduler.createThread("other", ThreadKind::serialQueue);
  scheduler.post(
      other, [] {}, 2s);
  const Instant before = scheduler.now();
  EXPECT_FALSE(scheduler.blockCurrentUntil([] { return false; }, std::nullopt));
  EXPECT_DOUBLE_EQ((scheduler.now() - before).count(), 2.0);
}

}  // namespace
}  // namespace base
