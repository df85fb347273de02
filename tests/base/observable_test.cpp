// Observers hear only of changes; weak callbacks and subscriptions end with
// their owners.

#include "base/observable.h"

#include <gtest/gtest.h>

#include "base/weak.h"

namespace base {
namespace {

TEST(ObservableTest, PersistsEverySetButTellsOnlyChanges) {
  int persisted = 0;
  std::vector<int> told;
  Observable<int> height(72, [&](const int&) { ++persisted; });
  auto sub = height.observe([&](const int& v) { told.push_back(v); });
  height.set(72);
  height.set(80);
  height.set(80);
  height.set(64);
  EXPECT_EQ(persisted, 4);
  EXPECT_EQ(told, (std::vector<int>{80, 64}));
  sub.reset();
  height.set(10);
  EXPECT_EQ(told.size(), 2u);
}

TEST(ObservableTest, ObserverRemovedWhileEmittingIsNotCalled) {
  Signal<> signal;
  Subscription second;
  int secondCalls = 0;
  auto first = signal.observe([&] { second.reset(); });
  second = signal.observe([&] { ++secondCalls; });
  signal.emit();
  EXPECT_EQ(secondCalls, 0);
}

struct Target {
  int hits = 0;
  WeakPtrFactory<Target> weakFactory{this};
};

TEST(WeakTest, CallbackDoesNothingOnceItsTargetIsGone) {
  std::function<void(int)> callback;
  {
    Target target;
    callback = weakCallback(target.weakFactory.weak(), [](Target& t, int n) { t.hits += n; });
    callback(2);
    EXPECT_EQ(target.hits, 2);
  }
  callback(5);  // must not touch freed memory
  auto shared = std::make_shared<int>(0);
  auto onShared = weakCallback(std::weak_ptr<int>(shared), [](int& v) { ++v; });
  onShared();
  shared.reset();
  onShared();
}

}  // namespace
}  // namespace base
