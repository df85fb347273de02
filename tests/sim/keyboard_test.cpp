// Keys the user presses: to the program's key window while the program is
// active, then to its local monitors; while another app is in front, only
// the global monitors see them.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

// A titled window of the program that takes Return.
class KeyWindow : public platform::OwnWindow {
 public:
  platform::OwnWindowState ownWindowState() const override { return state; }
  bool performKeyEquivalent(std::uint16_t keyCode, std::uint64_t) override {
    keys.push_back(keyCode);
    return keyCode == 36;
  }
  platform::OwnWindowState state;
  std::vector<std::uint16_t> keys;
};

class KeyboardTest : public SimTest {
 protected:
  void press(std::uint16_t code) {
    TimelineAction a;
    a.action = "key";
    a.fields = {{"do", "key"}, {"code", code}};
    a.place = "timeline[0]";
    mac_->perform(a);
  }
};

TEST_F(KeyboardTest, KeysGoToTheKeyWindowOfTheActiveProgramThenToTheMonitors) {
  load(R"({"apps": [{"bundle": "com.apple.TextEdit"}]})");
  auto& p = platform::Platform::current();
  KeyWindow window;
  window.state.visible = true;
  window.state.canBecomeKey = true;
  const int number = p.ownWindows().addOwnWindow(&window);
  p.ownWindows().orderOwnWindow(number, platform::WindowOrdering::above);
  std::vector<std::pair<std::uint16_t, bool>> seen;  // key, by a global monitor
  const auto mask = platform::eventMask(platform::EventType::keyDown);
  auto global = p.events().addGlobalMonitor(
      mask, [&](const platform::Event& e) { seen.emplace_back(e.keyCode, true); });
  auto local = p.events().addLocalMonitor(mask, [&](const platform::Event& e) {
    seen.emplace_back(e.keyCode, false);
    return e;
  });

  // Another app is in front: the program's window hears nothing.
  press(36);
  EXPECT_TRUE(window.keys.empty());
  p.application().activate(true);
  ASSERT_EQ(mac_->keyWindow(), number);
  press(36);  // taken by the window
  press(53);  // not taken: on to the local monitors
  EXPECT_EQ(window.keys, (std::vector<std::uint16_t>{36, 53}));
  // The user brings another app forward: the program is no longer active.
  mac_->activate("com.apple.TextEdit");
  EXPECT_FALSE(mac_->keyWindow());
  press(12);
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::uint16_t, bool>>{{36, true}, {53, false}, {12, true}}));
  p.ownWindows().removeOwnWindow(number);
}

}  // namespace
}  // namespace sim
