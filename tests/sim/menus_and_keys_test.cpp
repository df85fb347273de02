// What the user holds and answers, and what the program sends: modifier
// keys held down (read as the current flags, and choosing which alternate a
// menu shows), open-panel answers found in the home folder, keys posted to
// an app, and notifications that replace one another.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/services.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

class MenusAndKeysTest : public SimTest {
 protected:
  void SetUp() override { load(R"({"apps": [{"bundle": "com.apple.TextEdit"}]})"); }
  platform::Platform& mac() { return platform::Platform::current(); }
  // Quit with Force Quit as its Option alternate, after a disabled item.
  platform::Menu appMenu(std::string& chosen) {
    platform::Menu menu;
    auto hide = platform::MenuItem::make("Hide", [&chosen] { chosen = "Hide"; });
    hide.enabled = false;
    menu.items.push_back(hide);
    menu.items.push_back(platform::MenuItem::make("Quit", [&chosen] { chosen = "Quit"; }));
    auto force = platform::MenuItem::make("Force Quit", [&chosen] { chosen = "Force Quit"; });
    force.isAlternate = true;
    force.keyEquivalentModifierMask = platform::modifier::kOption;
    menu.items.push_back(force);
    return menu;
  }
};

TEST_F(MenusAndKeysTest, HeldKeysChooseWhichAlternateAMenuShowsAndCanBeChosen) {
  struct Case {
    const char* held;
    const char* answer;
    const char* chosen;  // "" for none
    const char* shown;
  };
  for (const Case& c : {
           Case{"[]", "Force Quit", "", "Quit"},
           Case{"[]", "Quit", "Quit", "Quit"},
           Case{R"(["option"])", "Quit", "", "Force Quit"},
           Case{R"(["option", "command"])", "Force Quit", "Force Quit", "Force Quit"},
       }) {
    SCOPED_TRACE(std::string(c.held) + " " + c.answer);
    perform(std::string(R"({"do": "holdKeys", "keys": )") + c.held + "}");
    std::string chosen;
    const platform::Menu menu = appMenu(chosen);
    mac_->queueMenuAnswer(c.answer);
    mac().menus().popUp(menu, {});
    EXPECT_EQ(chosen, c.chosen);
    const auto expected = nlohmann::json::array(
        {{{"title", "Hide"}, {"enabled", false}}, {{"title", c.shown}, {"enabled", true}}});
    EXPECT_EQ(mac_->menuItemsShown().back(), expected);
  }
  perform(R"({"do": "holdKeys", "keys": ["option"]})");
  EXPECT_EQ(mac().events().modifierFlags(), platform::modifier::kOption);
  EXPECT_THROW(perform(R"({"do": "holdKeys", "keys": ["alt"]})"), ScenarioError);
}

TEST_F(MenusAndKeysTest, OpenPanelAnswersLieInTheHomeFolderUnlessAbsolute) {
  perform(R"({"do": "answer", "openPanel": ["Downloads", "/tmp"]})");
  EXPECT_EQ(mac().alerts().runOpenPanel({}),
            (std::vector<std::string>{mac_->home() + "/Downloads", "/tmp"}));
}

TEST_F(MenusAndKeysTest, AnOpenPanelCannotChooseWhatDoesNotExist) {
  for (const char* answer :
       {R"("Downloads/none.pdf")", R"(["Downloads", "/Volumes/Backup"])", R"(["Downloads", 4])"})
    EXPECT_THROW(perform(std::string(R"({"do": "answer", "openPanel": )") + answer + "}"),
                 ScenarioError)
        << answer;
  // Nothing was queued: the panel is cancelled.
  EXPECT_TRUE(mac().alerts().runOpenPanel({}).empty());
}

TEST_F(MenusAndKeysTest, TheDumpListsKeysPostedWithTheirFlagsAndTarget) {
  scheduler_.advanceBy(base::Seconds(0.1));
  const std::int32_t pid = mac_->app("com.apple.TextEdit")->pid;
  mac().events().postToPid({9, true, platform::modifier::kCommand}, pid);
  mac().events().post({123, true, platform::modifier::kControl}, platform::EventTapLocation::hid);
  const auto keys = mac_->dump()["keysPosted"];
  EXPECT_EQ(keys, nlohmann::json::parse(R"([
      {"code": 9, "flags": 1048576, "down": true, "to": "com.apple.TextEdit"},
      {"code": 123, "flags": 262144, "down": true, "to": "system"}])"));
}

TEST_F(MenusAndKeysTest, ANotificationReplacesTheOneWithItsIdentifier) {
  auto& center = mac().userNotifications();
  for (const char* title : {"Version 2 is out", "Version 3 is out"}) {
    platform::NotificationRequest request;
    request.identifier = "update";
    request.title = title;
    center.add(request);
  }
  const auto listed = mac_->dump()["notifications"];
  ASSERT_EQ(listed.size(), 1u) << listed;
  EXPECT_EQ(listed[0]["title"], "Version 3 is out");
  EXPECT_EQ(listed[0]["delivered"], true);
}

}  // namespace
}  // namespace sim
