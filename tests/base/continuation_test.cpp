// A task waits on a completion handler; when the handler is dropped without
// being called, the task can never go on, and neither it nor the tasks that
// wait on it may be kept for good.

#include "base/continuation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace base {
namespace {

struct Held {};

Task<bool> waitForAnswer(std::vector<std::function<void(bool)>>& handlers,
                         [[maybe_unused]] std::shared_ptr<Held> held) {
  co_return co_await withContinuation<bool>(
      [&handlers](auto resume) { handlers.push_back(std::move(resume)); });
}

// Awaits a task it started itself, and keeps its handle, as a task that
// gathers its children's results does.
Task<void> waitForChild(std::vector<std::function<void(bool)>>& handlers,
                        std::shared_ptr<Held> held) {
  const TaskHandle<bool> child = runOnMain(waitForAnswer(handlers, held));
  co_await child.value();
}

TEST(ContinuationTest, AHandlerDroppedUncalledFreesTheTaskAndItsWaiters) {
  Scheduler scheduler;
  std::vector<std::function<void(bool)>> handlers;
  std::weak_ptr<Held> kept;
  {
    auto held = std::make_shared<Held>();
    kept = held;
    runOnMain(waitForChild(handlers, std::move(held)));
  }
  scheduler.advanceBy(1s);
  ASSERT_EQ(handlers.size(), 1u);
  EXPECT_FALSE(kept.expired());
  handlers.clear();
  EXPECT_TRUE(kept.expired());
}

TEST(ContinuationTest, AHandlerCalledLaterStillResumesTheTask) {
  Scheduler scheduler;
  std::vector<std::function<void(bool)>> handlers;
  auto waiting = runOnMain(waitForChild(handlers, std::make_shared<Held>()));
  scheduler.advanceBy(1s);
  ASSERT_EQ(handlers.size(), 1u);
  const auto handler = handlers.front();
  handlers.clear();
  handler(true);
  scheduler.advanceBy(1s);
  EXPECT_TRUE(waiting.isFinished());
}

}  // namespace
}  // namespace base
