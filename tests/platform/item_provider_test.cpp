// An item provider answers a load on a queue of its own, after the work that
// asked has returned, with the data of a conforming type or with none.

#include "platform/item_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/dispatch.h"
#include "base/scheduler.h"

namespace platform {
namespace {

// What one completion call saw: the data it was given and the thread it ran on. The completion
// records both itself, because by the time the checks run the test is back on its own thread.
struct Answer {
  std::optional<std::string> data;
  bool onMain = true;
  std::string thread;
};

TEST(ItemProviderTest, AnswersOnItsOwnQueueOnceTheAskingWorkHasReturned) {
  base::Scheduler scheduler;
  ItemProvider provider;
  provider.registerData("public.file-url", "file:///Users/me/a.txt");
  ItemProvider later;
  // A load that takes its time, answering from another queue.
  later.registerDataRepresentation("public.utf8-plain-text", [](ItemProvider::Completion done) {
    // The completion is captured by copy, since it is called half a second after this loader has
    // returned.
    base::DispatchQueue::global().asyncAfter(base::Seconds(0.5), [done] { done("late"); });
  });
  struct Row {
    const char* name;
    // A reference, so both providers must outlive the rows.
    const ItemProvider& provider;
    std::string type;
    std::optional<std::string> data;
    // Seconds until the answer is due; 0 means it comes without the clock moving on.
    double after;
  };
  const Row rows[] = {
      {"its own type", provider, "public.file-url", "file:///Users/me/a.txt", 0},
      {"a kind the type belongs to", provider, "public.url", "file:///Users/me/a.txt", 0},
      {"a type it does not have", provider, "public.png", std::nullopt, 0},
      {"a load that takes its time", later, "public.utf8-plain-text", "late", 0.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The completion writes to these by reference, so it has to run before this pass of the loop
    // ends.
    std::vector<Answer> answers;
    bool asked = false;
    base::DispatchQueue::main().async([&] {
      row.provider.loadDataRepresentation(row.type, [&](std::optional<std::string> data) {
        answers.push_back({std::move(data), base::Scheduler::current().isMainThread(),
                           base::Scheduler::current().currentThreadName()});
      });
      asked = true;
      EXPECT_TRUE(answers.empty());  // never inside the call, nor before the work returns
    });
    // For the slow load this stops at 0.49 s, just short of the 0.5 s delay; the 0.02 s below then
    // takes the clock to 0.51 s, just past it.
    scheduler.advanceBy(base::Seconds(row.after > 0 ? row.after - 0.01 : 0));
    EXPECT_TRUE(asked);
    if (row.after > 0) {
      EXPECT_TRUE(answers.empty());
      scheduler.advanceBy(base::Seconds(0.02));
    }
    // Exactly one answer, also where there is no data; the lines below index it, so the test stops
    // here otherwise.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].data, row.data);
    EXPECT_FALSE(answers[0].onMain);
    EXPECT_EQ(answers[0].thread, "com.apple.item-provider");
  }
}

TEST(ItemProviderTest, ConformanceFollowsTheRegisteredTypes) {
  ItemProvider provider;
  provider.registerData("public.file-url", "file:///x");
  provider.registerData("com.tarnell.morvane.icon", "a\n");
  EXPECT_EQ(provider.registeredTypeIdentifiers(),
            (std::vector<std::string>{"public.file-url", "com.tarnell.morvane.icon"}));
  EXPECT_TRUE(provider.hasItemConformingToTypeIdentifier("public.file-url"));
  // Not registered itself: the file URL type counts as the broader kinds it belongs to.
  EXPECT_TRUE(provider.hasItemConformingToTypeIdentifier("public.url"));
  EXPECT_TRUE(provider.hasItemConformingToTypeIdentifier("public.item"));
  EXPECT_TRUE(provider.hasItemConformingToTypeIdentifier("com.tarnell.morvane.icon"));
  EXPECT_FALSE(provider.hasItemConformingToTypeIdentifier("public.utf8-plain-text"));
  // Even the broadest kind needs a registered type to match.
  EXPECT_FALSE(ItemProvider().hasItemConformingToTypeIdentifier("public.item"));
}

}  // namespace
}  // namespace platform
