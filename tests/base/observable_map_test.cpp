// A map's entry observers hear of their own entry's changes alone.

#include "base/observable_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace base {
namespace {

using Sizes = ObservableMap<std::string, int>;

// Which entry observers ("a", "b", "c") a change tells, and whether the
// map's observers hear of it.
TEST(ObservableMapTest, AChangeTellsTheObserversOfTheEntriesItChanged) {
  struct Case {
    const char* name;
    std::function<void(Sizes&)> change;
    std::vector<std::string> told;
    int whole;
  };
  // Each change starts from a = 1, b = 2, with "c" observed though it has no entry yet. Replacing
  // the map compares entry by entry: going to b = 2, c = 3 tells "a" (gone) and "c" (new), but not
  // "b". An in-place change reports only whether something changed, so erasing "a" tells all
  // three.
  const std::vector<Case> cases = {
      {"one entry", [](Sizes& m) { m.setEntry("b", 5); }, {"b"}, 1},
      {"an entry as it was", [](Sizes& m) { m.setEntry("b", 2); }, {}, 0},
      {"a new entry", [](Sizes& m) { m.setEntry("c", 3); }, {"c"}, 1},
      {"a whole map, one value changed",
       [](Sizes& m) {
         m.set({{"a", 1}, {"b", 7}});
       },
       {"b"},
       1},
      {"a whole map, one entry gone, one new",
       [](Sizes& m) {
         m.set({{"b", 2}, {"c", 3}});
       },
       {"a", "c"},
       1},
      {"a whole map as it was",
       [](Sizes& m) {
         m.set({{"a", 1}, {"b", 2}});
       },
       {},
       0},
      {"in place: every entry",
       [](Sizes& m) { m.modify([](auto& v) { return v.erase("a") > 0; }); },
       {"a", "b", "c"},
       1},
      {"in place, nothing changed", [](Sizes& m) { m.modify([](auto&) { return false; }); }, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sizes sizes({{"a", 1}, {"b", 2}});
    std::vector<std::string> told;
    int whole = 0;
    auto all = sizes.observe([&](const Sizes::Map&) { ++whole; });
    std::vector<Subscription> subs;
    // The key is captured by value because the loop's own string ends with each pass. The
    // subscriptions are kept in `subs`, since letting one go ends its observation.
    for (const std::string key : {"a", "b", "c"})
      subs.push_back(sizes.observeEntry(key, [&told, key] { told.push_back(key); }));
    c.change(sizes);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(whole, c.whole);
  }
}

TEST(ObservableMapTest, TheMapsObserversHearFirstAndEndedObservationsHearNothing) {
  Sizes sizes;
  std::vector<std::string> heard;
  auto all = sizes.observe(
      [&](const Sizes::Map& m) { heard.push_back("map " + std::to_string(m.at("a"))); });
  // Declared before the first observer, whose callback refers to it, and filled only afterwards.
  Subscription second;
  auto first = sizes.observeEntry("a", [&] {
    heard.push_back("first");
    second.reset();  // ends the other observer of the same entry
  });
  second = sizes.observeEntry("a", [&] { heard.push_back("second"); });
  sizes.setEntry("a", 1);
  first.reset();
  sizes.setEntry("a", 2);
  // Setting 1 tells the map's observer, then "first", which ends "second" before its turn. By the
  // time 2 is set both entry observers have ended, so only the map's is left.
  EXPECT_EQ(heard, (std::vector<std::string>{"map 1", "first", "map 2"}));
}

TEST(ObservableMapTest, AnObserverMayDestroyTheMap) {
  auto sizes = std::make_unique<Sizes>();
  int told = 0;
  // Frees the map while its own setEntry is still telling observers. The second observer must then
  // be passed over, which leaves the count at 1.
  auto first = sizes->observeEntry("a", [&] {
    ++told;
    sizes.reset();
  });
  auto second = sizes->observeEntry("a", [&] { ++told; });
  sizes->setEntry("a", 1);
  EXPECT_EQ(told, 1);
  first.reset();  // after the map: ends nothing
}

}  // namespace
}  // namespace base
