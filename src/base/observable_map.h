#pragma once
// An observable map whose observers may also watch one entry. A change
// tells the map's observers, then the observers of each entry it changed:
// a view of one entry among thousands hears of its own changes alone,
// rather than of every change to the map.
//
//   ObservableMap<std::string, int> sizes;
//   auto row = sizes.observeEntry("a", [] { ... });  // told of "a" only
//   sizes.setEntry("b", 2);                           // not told
//   sizes.set({{"a", 1}, {"b", 2}});                  // told: "a" changed

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/observable.h"

namespace base {

template <class K, class V, class Compare = std::less<K>>
class ObservableMap {
 public:
  using Map = std::map<K, V, Compare>;

  ObservableMap() : entries_(std::make_shared<Entries>()) {}
  explicit ObservableMap(Map initial)
      : value_(std::move(initial)), entries_(std::make_shared<Entries>()) {}
  // A map destroyed while it tells calls no one after the observer that
  // destroyed it.
  ~ObservableMap() { entries_->lists.clear(); }
  ObservableMap(const ObservableMap&) = delete;
  ObservableMap& operator=(const ObservableMap&) = delete;

  const Map& get() const { return value_; }
  const Map& operator*() const { return value_; }
  const Map* operator->() const { return &value_; }

  // Replaces the whole map. The entries that differ are found by one walk
  // over both maps in key order.
  void set(Map v) {
    std::vector<K> changed;
    auto a = value_.begin();
    auto b = v.begin();
    const Compare less = value_.key_comp();
    while (a != value_.end() || b != v.end()) {
      if (b == v.end() || (a != value_.end() && less(a->first, b->first))) {
        changed.push_back((a++)->first);
      } else if (a == value_.end() || less(b->first, a->first)) {
        changed.push_back((b++)->first);
      } else {
        if (!(a->second == b->second)) changed.push_back(a->first);
        ++a;
        ++b;
      }
    }
    if (changed.empty()) return;
    value_ = std::move(v);
    tell(changed);
  }

  // Sets one entry; observers hear of it only when it changed.
  void setEntry(const K& key, V v) {
    const auto [entry, inserted] = value_.try_emplace(key, v);
    if (!inserted) {
      if (entry->second == v) return;
      entry->second = std::move(v);
    }
    tell({key});
  }

  // Changes the map where it is: `change` edits it and returns whether it
  // changed anything. As the entries it changed are not known, every
  // entry's observers are told (they look at their entry themselves).
  template <class F>
  void modify(F&& change) {
    if (!std::forward<F>(change)(value_)) return;
    const std::shared_ptr<Entries> entries = entries_;
    changed_.emit(value_);
    std::vector<std::pair<K, std::uint64_t>> all;
    for (const auto& [key, list] : entries->lists)
      for (const auto& [id, f] : list) all.emplace_back(key, id);
    callEach(entries, all);
  }

  // Told of every change, with the whole map.
  [[nodiscard]] Subscription observe(std::function<void(const Map&)> f) {
    return changed_.observe(std::move(f));
  }
  // Told after a change that may have changed the entry of `key` (its
  // appearance, its value, its removal), once the map's observers were.
  [[nodiscard]] Subscription observeEntry(const K& key, std::function<void()> f) {
    const std::uint64_t id = entries_->next++;
    entries_->lists[key].emplace(id, std::move(f));
    std::weak_ptr<Entries> weak = entries_;
    return Subscription([weak, key, id] {
      const auto entries = weak.lock();
      if (!entries) return;
      const auto list = entries->lists.find(key);
      if (list == entries->lists.end()) return;
      list->second.erase(id);
      if (list->second.empty()) entries->lists.erase(list);
    });
  }

 private:
  struct Entries {
    std::uint64_t next = 1;
    std::map<K, std::map<std::uint64_t, std::function<void()>>, Compare> lists;
  };

  // `this` is not touched after the first call: an observer may destroy the
  // map (its entry observers are then dropped).
  void tell(const std::vector<K>& keys) {
    const std::shared_ptr<Entries> entries = entries_;
    changed_.emit(value_);
    std::vector<std::pair<K, std::uint64_t>> due;
    for (const K& key : keys)
      if (const auto list = entries->lists.find(key); list != entries->lists.end())
        for (const auto& [id, f] : list->second) due.emplace_back(key, id);
    callEach(entries, due);
  }

  // Calls the observers noted, each only while it is still there: one may
  // end another's observation, or destroy the map.
  static void callEach(const std::shared_ptr<Entries>& entries,
                       const std::vector<std::pair<K, std::uint64_t>>& due) {
    for (const auto& [key, id] : due) {
      const auto list = entries->lists.find(key);
      if (list == entries->lists.end()) continue;
      const auto found = list->second.find(id);
      if (found == list->second.end()) continue;
      const std::function<void()> f = found->second;
      f();
    }
  }

  Map value_;
  Signal<const Map&> changed_;
  std::shared_ptr<Entries> entries_;
};

}  // namespace base
