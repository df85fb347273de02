// A property-list dictionary keeps its keys in order whatever order they
// came in, so the lists written from it do not depend on how it was built,
// and it keeps a map's rules for a key that is already held.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/plist.h"

namespace platform {
namespace {

std::vector<std::string> keys(const PlistDict& dict) {
  std::vector<std::string> out;
  for (const auto& [key, value] : dict) out.push_back(key);
  return out;
}

TEST(PlistDictTest, KeysStayInOrderAndAHeldKeyKeepsItsValueUnlessAssigned) {
  PlistDict dict{{"b", 1}, {"a", 2}, {"b", 3}};  // the first "b" wins, as in a map
  dict.emplace("c", 4);
  dict.emplace("a", 5);
  dict.try_emplace("Z", 6);
  dict.insert({"c", 7});
  EXPECT_EQ(keys(dict), (std::vector<std::string>{"Z", "a", "b", "c"}));
  EXPECT_EQ(dict.at("a"), PlistValue(2));
  EXPECT_EQ(dict.at("b"), PlistValue(1));
  EXPECT_EQ(dict.at("c"), PlistValue(4));

  dict.insert_or_assign("a", 8);
  dict["b"] = 9;
  dict["aa"] = 10;  // added between "a" and "b"
  EXPECT_EQ(keys(dict), (std::vector<std::string>{"Z", "a", "aa", "b", "c"}));
  EXPECT_EQ(dict.at("a"), PlistValue(8));
  EXPECT_EQ(dict.at("b"), PlistValue(9));

  EXPECT_EQ(dict.erase("Z"), 1u);
  EXPECT_EQ(dict.erase("Z"), 0u);
  EXPECT_EQ(dict.count("Z"), 0u);
  EXPECT_EQ(dict.find("missing"), dict.end());
  EXPECT_THROW((void)dict.at("missing"), std::out_of_range);
  EXPECT_EQ(dict.size(), 4u);
}

TEST(PlistDictTest, EntriesTakenInAnyOrderAreSortedOnceAndTheFirstOfAKeyKept) {
  const PlistDict dict(
      std::vector<PlistDict::value_type>{{"c", 1}, {"a", 2}, {"b", 3}, {"a", 4}, {"C", 5}});
  EXPECT_EQ(keys(dict), (std::vector<std::string>{"C", "a", "b", "c"}));
  EXPECT_EQ(dict.at("a"), PlistValue(2));
  EXPECT_EQ(dict, (PlistDict{{"c", 1}, {"a", 2}, {"b", 3}, {"C", 5}}));
}

TEST(PlistDictTest, WrittenListsDoNotDependOnTheOrderOfBuilding) {
  PlistDict forward;
  for (const char* key : {"alpha", "beta", "gamma", "delta"}) forward.emplace(key, key);
  PlistDict backward;
  for (const char* key : {"delta", "gamma", "beta", "alpha"}) backward.emplace(key, key);
  ASSERT_EQ(forward, backward);
  for (const auto format : {PlistFormat::binary, PlistFormat::xml}) {
    EXPECT_EQ(encodePlist(forward, format), encodePlist(backward, format));
    EXPECT_EQ(decodePlist(encodePlist(backward, format)), PlistValue(forward));
  }
  const PlistData xml = encodePlist(backward, PlistFormat::xml);
  const std::string text(xml.begin(), xml.end());
  EXPECT_LT(text.find("<key>alpha</key>"), text.find("<key>beta</key>"));
  EXPECT_LT(text.find("<key>delta</key>"), text.find("<key>gamma</key>"));
}

}  // namespace
}  // namespace platform
