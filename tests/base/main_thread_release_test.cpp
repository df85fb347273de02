// An object confined to the main thread is destroyed there, wherever its last
// reference goes away.

#include "base/main_thread_release.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace base {
namespace {

// Says on which thread it went.
struct Witness {
  // Empty until the destructor runs, so one variable tells both whether the object is gone and on
  // which thread it went. It is a reference and must outlive the witness.
  std::optional<bool>& onMain;
  explicit Witness(std::optional<bool>& m) : onMain(m) {}
  ~Witness() { onMain = Scheduler::current().isMainThread(); }
};

TEST(MainThreadReleaseTest, TheLastReferenceLetGoElsewhereIsDestroyedOnTheMainThread) {
  const struct {
    const char* name;
    ThreadKind letGoOn;
    bool goneAtOnce;
  } rows[] = {
      {"on the main thread", ThreadKind::main, true},
      {"on a serial queue", ThreadKind::serialQueue, false},
      {"on a detached task", ThreadKind::task, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scheduler scheduler;
    const ThreadId thread = row.letGoOn == ThreadKind::main
                                ? scheduler.mainThread()
                                : scheduler.createThread(row.name, row.letGoOn);
    std::optional<bool> destroyedOnMain;
    std::shared_ptr<Witness> witness(new Witness(destroyedOnMain), MainThreadDeleter{});
    // The witness has one reference, so this reset runs the deleter while `thread` is the current
    // one.
    scheduler.runAs(thread, [&] { witness.reset(); });
    EXPECT_EQ(destroyedOnMain.has_value(), row.goneAtOnce);
    // Advancing by zero runs work already due without moving the clock, which is enough for a
    // destruction handed over to the main thread.
    scheduler.advanceBy(Seconds(0));
    EXPECT_EQ(destroyedOnMain, std::optional<bool>(true));
  }
}

TEST(MainThreadReleaseTest, AnObjectWaitingForTheMainThreadGoesWithTheScheduler) {
  // Declared outside the block because the destructor still writes to it while the scheduler is
  // being torn down.
  std::optional<bool> destroyedOnMain;
  {
    Scheduler scheduler;
    const ThreadId queue = scheduler.createThread("queue", ThreadKind::serialQueue);
    std::shared_ptr<Witness> witness(new Witness(destroyedOnMain), MainThreadDeleter{});
    scheduler.runAs(queue, [&] { witness.reset(); });
    EXPECT_FALSE(destroyedOnMain.has_value());
  }
  // Checks that the object went, not on which thread.
  EXPECT_TRUE(destroyedOnMain.has_value());
}

}  // namespace
}  // namespace base
