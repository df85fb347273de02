// The order of keys in one buffer is the byte order of whole keys, groups
// first, equal keys as given: checked against a plain stable sort on keys
// that begin alike for long stretches, begin one another, repeat, and hold
// zero bytes, in runs short and long enough for both ways of sorting.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "files/key_order.h"

namespace strandle {
namespace {

struct Keys {
  std::string buffer;
  std::vector<std::uint32_t> starts{0};
  std::vector<std::string> each;
  void add(const std::string& key) {
    buffer += key;
    starts.push_back(static_cast<std::uint32_t>(buffer.size()));
    each.push_back(key);
  }
};

// Keys from a few stems and a small alphabet: long shared beginnings,
// prefixes of one another, duplicates, zero bytes near and far.
Keys randomKeys(std::size_t count, std::mt19937& random) {
  const std::string stems[] = {"",
                               "a",
                               std::string(7, 'q'),
                               std::string(8, 'q'),
                               std::string(23, 'm') + "n",
                               std::string(40, '\xF0'),
                               std::string("z\0z", 3)};
  const char alphabet[] = {'\0', '\x01', 'a', 'b', '\xFF'};
  Keys keys;
  for (std::size_t i = 0; i < count; ++i) {
    std::string key = stems[random() % std::size(stems)];
    const std::size_t tail = random() % 12;
    for (std::size_t j = 0; j < tail; ++j) key += alphabet[random() % std::size(alphabet)];
    keys.add(key);
  }
  return keys;
}

std::vector<std::uint32_t> expectedOrder(const Keys& keys,
                                         const std::vector<std::uint32_t>& groups) {
  std::vector<std::uint32_t> order(keys.each.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (!groups.empty() && groups[a] != groups[b]) return groups[a] < groups[b];
    return keys.each[a] < keys.each[b];
  });
  return order;
}

TEST(KeyOrderTest, OrdersAsWholeKeysDoTiesAsGiven) {
  std::mt19937 random(11);
  for (const std::size_t count : {0u, 1u, 2u, 31u, 32u, 33u, 200u, 5000u}) {
    for (const bool grouped : {false, true}) {
      const Keys keys = randomKeys(count, random);
      std::vector<std::uint32_t> groups;
      if (grouped)
        for (std::size_t i = 0; i < count; ++i)
          groups.push_back(static_cast<std::uint32_t>(random() % 4 * 3));
      EXPECT_EQ(keyOrder(keys.buffer, keys.starts, groups), expectedOrder(keys, groups))
          << count << " keys" << (grouped ? " in groups" : "");
    }
  }
}

TEST(KeyOrderTest, ManyEqualKeysKeepTheirOrder) {
  Keys keys;
  for (int i = 0; i < 300; ++i) keys.add(i % 3 == 0 ? "same key, longer than a window" : "same");
  EXPECT_EQ(keyOrder(keys.buffer, keys.starts), expectedOrder(keys, {}));
}

TEST(KeyOrderTest, NoKeys) {
  EXPECT_TRUE(keyOrder("", {}).empty());
}

}  // namespace
}  // namespace strandle
