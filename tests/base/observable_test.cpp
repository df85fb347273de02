// Observers hear only of changes; weak callbacks and subscriptions end with
// their owners.

#include "base/observable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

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

// A change made in place: the value is not copied, and observers hear of
// it only when the change says it changed something.
TEST(ObservableTest, ModifyChangesInPlaceAndTellsOnlyChanges) {
  int persisted = 0;
  std::vector<std::map<int, int>> told;
  Observable<std::map<int, int>> sizes({{1, 10}, {2, 20}},
                                       [&](const std::map<int, int>&) { ++persisted; });
  auto sub = sizes.observe([&](const std::map<int, int>& v) { told.push_back(v); });
  const int* first = &sizes->at(1);
  sizes.modify([](std::map<int, int>& v) {
    v[2] = 21;
    return true;
  });
  sizes.modify([](std::map<int, int>&) { return false; });
  EXPECT_EQ(persisted, 2);
  EXPECT_EQ(told, (std::vector<std::map<int, int>>{{{1, 10}, {2, 21}}}));
  EXPECT_EQ(&sizes->at(1), first);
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

TEST(ObservableTest, AnObserverMayDestroyTheSignalsOwner) {
  // A window that closes tells its observers; one of them may free it.
  auto owner = std::make_unique<Signal<>>();
  int laterCalls = 0;
  auto first = owner->observe([&] { owner.reset(); });
  auto later = owner->observe([&] { ++laterCalls; });
  owner->emit();
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(laterCalls, 0);  // its subscription went with the signal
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
