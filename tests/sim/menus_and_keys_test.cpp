// What the user holds and answers, and what the program sends: modifier
// keys held down (read as the current flags, and choosing which alternate a
// menu shows), open-panel answers found in the home folder, keys posted to
// an app, and notifications that replace one another.

#include <gtest/gtest.h>

#include <tuple>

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

// The dump tells where each menu stood and each item's state as shown: a
// check mark, a dash, or the item's own on-state image, which the menu's
// picture draws in place of the check mark.
TEST_F(MenusAndKeysTest, TheDumpGivesAMenusFrameAndItsItemsStates) {
  platform::Menu menu;
  auto kept = platform::MenuItem::make("Keep in Dock", [] {});
  kept.state = platform::MenuItem::State::on;
  auto some = platform::MenuItem::make("Some", [] {});
  some.state = platform::MenuItem::State::mixed;
  auto window = platform::MenuItem::make("Draft", [] {});
  window.state = platform::MenuItem::State::on;
  window.onStateSymbolName = "diamond.fill";
  window.onStateDescription = "Minimized";
  menu.items = {kept, some, platform::MenuItem::separator(), window};
  mac().menus().popUp(menu, {{300, 500}, std::nullopt});

  EXPECT_EQ(mac_->dump()["menuItemsShown"].back(), nlohmann::json::parse(R"([
      {"title": "Keep in Dock", "enabled": true, "state": "on"},
      {"title": "Some", "enabled": true, "state": "mixed"},
      {"title": "-", "enabled": false},
      {"title": "Draft", "enabled": true, "state": "on", "stateImage": "diamond.fill"}])"));
  // 5 above and below, three rows of 22 and a separator of 11.
  EXPECT_EQ(mac_->dump()["menuFrames"].back(), nlohmann::json::parse("[300, 413, 200, 87]"));

  // The state column of the first row and of the last: a check mark and a diamond.
  const platform::Image& picture = *mac_->menuPictures().back();
  const auto column = [&](double top) {
    std::vector<std::uint32_t> out;
    for (int y = static_cast<int>(top * 2); y < static_cast<int>((top + 22) * 2); ++y)
      for (int x = 10; x < 38; ++x) out.push_back(picture.pixels[y * picture.width + x]);
    return out;
  };
  EXPECT_NE(column(5), column(5 + 22 + 22 + 11));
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

// An alert answered in steps: a token field's tokens replaced, deleted and
// typed, a text field's text typed, then a button; the dump shows the
// accessory the alert opened with, and a step the alert cannot take fails
// the action and leaves the alert as without an answer.
TEST_F(MenusAndKeysTest, AnAlertAnsweredInStepsEditsItsAccessoryThenPressesAButton) {
  using Names = std::vector<std::string>;
  platform::Alert tags;
  tags.messageText = "Tags";
  tags.buttons = {"Done", "Cancel"};
  tags.tokenField = Names{"Smith, John", "Work"};
  platform::Alert rename;
  rename.messageText = "Rename";
  rename.buttons = {"Rename", "Cancel"};
  rename.textField = "report.pdf";
  struct Case {
    const platform::Alert* alert;
    const char* answer;
    int response;
    std::optional<Names> tokens;
    std::optional<std::string> text;
    const char* error;  // "" for none
  };
  for (const Case& c : {
           Case{&tags, R"("Done")", 1000, Names{"Smith, John", "Work"}, {}, ""},
           Case{&tags, R"({"tokens": ["a, b"]})", 1000, Names{"a, b"}, {}, ""},
           Case{&tags,
                R"({"removeTokens": ["Work"], "addTokens": ["Work", "x"]})",
                1000,
                Names{"Smith, John", "Work", "x"},
                {},
                ""},
           Case{&tags, R"({"tokens": [], "button": "Cancel"})", 1001, Names{}, {}, ""},
           // A line break ends a token; no empty token is made.
           Case{&tags, R"({"tokens": ["line\n5"]})", 1000, Names{"line", "5"}, {}, ""},
           Case{&tags,
                R"({"addTokens": ["a\r\nb\u2028", "\n"]})",
                1000,
                Names{"Smith, John", "Work", "a", "b"},
                {},
                ""},
           Case{&tags,
                R"({"removeTokens": ["Smith"]})",
                1000,
                Names{"Smith, John", "Work"},
                {},
                "timeline[0].alert: the alert \"Tags\" has no token \"Smith\""},
           Case{&tags,
                R"({"tokens": [], "button": "Dnoe"})",
                1000,
                Names{"Smith, John", "Work"},
                {},
                "timeline[0].alert: the alert \"Tags\" has no button \"Dnoe\""},
           Case{&tags,
                R"({"text": "x"})",
                1000,
                Names{"Smith, John", "Work"},
                {},
                "timeline[0].alert: the alert \"Tags\" has no text field"},
           Case{&rename, R"({"text": "final.pdf", "button": "Rename"})", 1000, {}, "final.pdf", ""},
           Case{&rename, R"("final.pdf")", 1000, {}, "final.pdf", ""},
           Case{&rename,
                R"({"addTokens": ["x"]})",
                1000,
                {},
                "report.pdf",
                "timeline[0].alert: the alert \"Rename\" has no token field"},
       }) {
    SCOPED_TRACE(c.answer);
    const std::size_t errors = mac_->timelineErrors().size();
    perform(std::string(R"({"do": "answer", "alert": )") + c.answer + "}");
    const platform::AlertResult result = mac().alerts().runModal(*c.alert);
    EXPECT_EQ(result.response, c.response);
    EXPECT_EQ(result.tokens, c.tokens);
    EXPECT_EQ(result.text, c.text);
    if (*c.error) {
      ASSERT_EQ(mac_->timelineErrors().size(), errors + 1);
      EXPECT_EQ(mac_->timelineErrors().back(), c.error);
    } else {
      EXPECT_EQ(mac_->timelineErrors().size(), errors);
    }
    const nlohmann::json& shown = mac_->alertsShown().back();
    if (c.alert == &tags)
      EXPECT_EQ(shown["tokens"], nlohmann::json({"Smith, John", "Work"}));
    else
      EXPECT_EQ(shown["text"], "report.pdf");
  }
  for (const char* answer : {R"({"token": ["a"]})", R"({"tokens": "a"})", R"({"tokens": [1]})",
                             R"({"button": 1})", R"(["Done"])"})
    EXPECT_THROW(perform(std::string(R"({"do": "answer", "alert": )") + answer + "}"),
                 ScenarioError)
        << answer;
}

// An alert's picture shows the field as the user left it before pressing.
TEST_F(MenusAndKeysTest, AnAlertsPictureShowsItsTokensAsTheAnswerLeftThem) {
  const auto picture = [&](std::vector<std::string> tokens, const char* answer) {
    platform::Alert alert;
    alert.messageText = "Tags";
    alert.buttons = {"Done", "Cancel"};
    alert.tokenField = std::move(tokens);
    alert.fieldFrame = {0, 0, 300, 24};
    perform(std::string(R"({"do": "answer", "alert": )") + answer + "}");
    mac().alerts().runModal(alert);
    const platform::Image& image = *mac_->alertPictures().back();
    return std::tuple(image.width, image.height, image.pixels);
  };
  const auto typed = picture({"Smith, John"}, R"({"addTokens": ["Urgent"]})");
  EXPECT_EQ(typed, picture({"Smith, John", "Urgent"}, R"("Done")"));
  EXPECT_NE(typed, picture({"Smith, John"}, R"("Done")"));
  EXPECT_EQ(mac_->alertPictures().size(), 3u);
}

// The alert lays its field out in the frame the program gave it: the
// picture grows with the frame, never with what the field holds.
TEST_F(MenusAndKeysTest, AnAlertLaysItsFieldOutInTheFrameItWasGiven) {
  const auto size = [&](base::Rect frame, std::vector<std::string> tokens) {
    platform::Alert alert;
    alert.messageText = "Tags";
    alert.buttons = {"Done", "Cancel"};
    alert.tokenField = std::move(tokens);
    alert.fieldFrame = frame;
    mac().alerts().runModal(alert);
    const platform::Image& image = *mac_->alertPictures().back();
    return std::pair(image.width, image.height);
  };
  const std::vector<std::string> many(800, std::string(40, 'q'));
  const auto wide = size({0, 0, 300, 24}, {"Work"});
  EXPECT_EQ(size({0, 0, 300, 24}, many), wide);
  // 300 points and 20 on each side, two pixels a point.
  EXPECT_EQ(wide.first, 680);
  EXPECT_EQ(size({0, 0, 400, 24}, {"Work"}), std::pair(880, wide.second));
  EXPECT_EQ(size({0, 0, 300, 60}, {"Work"}), std::pair(680, wide.second + 72));
  // A field made without a frame takes no room.
  EXPECT_EQ(size({}, many), std::pair(wide.first - 120, wide.second - 72));
}

// Tokens on the rows below a field's height are out of sight: the field
// shows its first row only, the same whatever follows.
TEST_F(MenusAndKeysTest, TokensBeyondTheFieldAreOutOfSight) {
  const auto picture = [&](std::vector<std::string> tokens) {
    platform::Alert alert;
    alert.messageText = "Tags";
    alert.buttons = {"Done", "Cancel"};
    alert.tokenField = std::move(tokens);
    alert.fieldFrame = {0, 0, 300, 24};
    mac().alerts().runModal(alert);
    return mac_->alertPictures().back()->pixels;
  };
  const std::string first(40, 'q'), other(40, 'r');
  const auto one = picture({first});
  EXPECT_EQ(picture({first, other, other}), one);
  EXPECT_NE(picture({other}), one);
}

// The dump records the field's frame and whether it is being edited as the
// alert comes up; only a field being edited has a field editor, through
// which the program's selection is made.
TEST_F(MenusAndKeysTest, AnAlertsRecordHoldsItsFieldsFrameAndFirstResponder) {
  struct Case {
    const char* name;
    bool textField;
    bool firstResponder;
    nlohmann::json record;  // the keys below, as recorded
  };
  for (const Case& c : {
           Case{"edited",
                true,
                true,
                {{"fieldFrame", {0, 0, 280, 24}},
                 {"firstResponder", "field"},
                 {"selection", {0, 6}}}},
           Case{"not edited", true, false, {{"fieldFrame", {0, 0, 280, 24}}}},
           Case{"no field", false, true, nlohmann::json::object()},
       }) {
    SCOPED_TRACE(c.name);
    platform::Alert alert;
    alert.messageText = "Rename";
    alert.buttons = {"Rename", "Cancel"};
    if (c.textField) alert.textField = "report.pdf";
    alert.fieldFrame = {0, 0, 280, 24};
    alert.fieldIsInitialFirstResponder = c.firstResponder;
    alert.selection = std::pair{0, 6};
    mac().alerts().runModal(alert);
    nlohmann::json record = nlohmann::json::object();
    for (const char* key : {"fieldFrame", "firstResponder", "selection"})
      if (mac_->alertsShown().back().contains(key)) record[key] = mac_->alertsShown().back()[key];
    EXPECT_EQ(record, c.record);
  }
}

}  // namespace
}  // namespace sim
