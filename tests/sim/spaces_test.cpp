// Spaces through the window server's private functions: windows moved to
// another Space leave the current Space's lists.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

class SpacesTest : public SimTest {
 protected:
  std::vector<std::uint64_t> windowsOn(std::uint64_t space) {
    auto& s = platform::Platform::current().symbols();
    auto copy = s.lookup(platform::sym::SLSCopyWindowsWithOptionsAndTags);
    std::uint64_t set = 0, clear = 0;
    auto list = (*copy)(1, 0, platform::numberArray({space}), 2, &set, &clear);
    return *platform::readNumberArray(*list);
  }
  std::vector<std::uint32_t> onScreenNumbers() {
    std::vector<std::uint32_t> out;
    const auto list = platform::Platform::current().windowServer().copyWindowInfo(17, 0);
    for (const auto& e : *list)
      if (*e.find("kCGWindowLayer")->integer() == 0)
        out.push_back(static_cast<std::uint32_t>(*e.find("kCGWindowNumber")->integer()));
    return out;
  }
};

TEST_F(SpacesTest, WindowMovedToAnotherSpaceLeavesTheCurrentOne) {
  load(R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}]}],
           "apps": [{"bundle": "com.apple.Safari",
                     "windows": [{"title": "A", "space": 1}, {"title": "B", "space": 1}]}]})");
  auto& s = platform::Platform::current().symbols();
  const auto a = *mac_->findWindow("com.apple.Safari", "A");
  const auto b = *mac_->findWindow("com.apple.Safari", "B");
  EXPECT_EQ(windowsOn(1), (std::vector<std::uint64_t>{b, a}));

  auto add = s.lookup(platform::sym::SLSAddWindowsToSpaces);
  auto remove = s.lookup(platform::sym::SLSRemoveWindowsFromSpaces);
  (*add)(1, platform::numberArray({a}), platform::numberArray({2}));
  (*remove)(1, platform::numberArray({a}), platform::numberArray({1}));

  EXPECT_EQ(windowsOn(1), (std::vector<std::uint64_t>{b}));
  EXPECT_EQ(windowsOn(2), (std::vector<std::uint64_t>{a}));
  EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{b}));
  // The full list still has it, off screen.
  EXPECT_EQ(platform::Platform::current().windowServer().copyWindowInfo(16, 0)->size(),
            onScreenNumbers().size() + 2);
}

TEST_F(SpacesTest, HotKeySlidesToTheNextSpaceAfterALatency) {
  load(R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}]}]})");
  auto& p = platform::Platform::current();
  auto value = p.symbols().lookup(platform::sym::CGSGetSymbolicHotKeyValue);
  std::uint16_t equivalent = 0, code = 0;
  std::uint64_t flags = 0;
  ASSERT_EQ((*value)(platform::hotkey::kSpaceRight, &equivalent, &code, &flags), 0);
  int changes = 0;
  auto sub = p.workspace().notifications().observe([&](const platform::WorkspaceNotification& n) {
    if (n.name == platform::wsnote::kActiveSpaceDidChange) ++changes;
  });
  p.events().post({code, true, flags}, platform::EventTapLocation::hid);
  p.events().post({code, false, flags}, platform::EventTapLocation::hid);
  scheduler_.advanceBy(0.1s);
  EXPECT_EQ(p.spaces().activeSpace(), 1u);
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(p.spaces().activeSpace(), 2u);
  EXPECT_EQ(changes, 1);
}

TEST_F(SpacesTest, OwnSpaceHoldsPanelsOnEveryDesktop) {
  load(R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}]}]})");
  auto& s = platform::Platform::current().symbols();
  const std::uint64_t own = (*s.lookup(platform::sym::SLSSpaceCreate))(1, 1, 0);
  ASSERT_NE(own, 0u);
  (*s.lookup(platform::sym::SLSShowSpaces))(1, platform::numberArray({own}));
  mac_->launch("com.apple.finder");
  const auto w = mac_->openWindow("com.apple.finder", {"Home", {100, 100, 400, 300}, 1, false});
  (*s.lookup(platform::sym::SLSAddWindowsToSpaces))(1, platform::numberArray({w}),
                                                    platform::numberArray({own}));
  mac_->switchToSpace(2);
  EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{w}));
}

}  // namespace
}  // namespace sim
