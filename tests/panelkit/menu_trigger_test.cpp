// The menu kit on a simulated Mac: which presses open a menu (at the mouse
// down) and which clicks pass to the views below, where a menu opens (beside
// its view, or where the click was), the
// program coming forward while its menu is open, and the focus going back
// to the app that was in front 0.2 s after the menu closed, unless the
// program was in front already or a chosen item brought another app forward.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "panelkit/menu_action.h"
#include "panelkit/menu_trigger.h"
#include "platform/application.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMenuTriggerDesk = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900]}],
  "apps": [
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
     "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500]}]},
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600]}]}
  ]})";

class MenuTriggerTest : public testing::Test {
 protected:
  void SetUp() override {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(kMenuTriggerDesk));
    installed_.emplace(*mac_);
  }
  void TearDown() override {
    installed_.reset();
    mac_.reset();
  }
  platform::Application& application() { return platform::Platform::current().application(); }
  std::string front() { return mac_->frontmostBundle().value_or("(Strandle)"); }
  // A trigger whose menu holds one item, "Go", running `action`.
  MenuTrigger trigger(std::function<void()> action) {
    return MenuTrigger{.isOpen = [this](bool open) { openFlags_.push_back(open); },
                       .makeMenu = [action]() -> std::optional<platform::Menu> {
                         platform::Menu menu;
                         menu.items.push_back(MenuAction::item("Go", action));
                         return menu;
                       }};
  }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  std::vector<bool> openFlags_;
};

TEST(MenuOriginTest, BelowOrAboveTheView) {
  const base::Rect bounds{0, 0, 40, 40};
  EXPECT_EQ(MenuTrigger::menuOrigin(bounds, 120, true), (base::Point{0, -4}));
  EXPECT_EQ(MenuTrigger::menuOrigin(bounds, 120, false), (base::Point{8, 164}));
}

// Each press that a trigger takes opens its menu at the mouse down, before
// any release and wherever the release comes; a plain left click on a
// trigger that opens only on right clicks reaches the tap below.
TEST_F(MenuTriggerTest, TheMenuOpensAtThePressAndOtherClicksReachTheTapBelow) {
  using platform::modifier::kControl;
  const struct {
    const char* name;
    bool opensOnLeftClick;
    ui::MouseButton button;
    std::uint64_t flags;
    base::Point release;  // from the view's centre
    std::size_t menus;
    std::vector<std::string> taps;
  } rows[] = {
      {"PlainLeftClick", false, ui::MouseButton::left, 0, {0, 0}, 0, {"tap"}},
      {"ControlLeftClick", false, ui::MouseButton::left, kControl, {0, 0}, 1, {}},
      {"RightClick", false, ui::MouseButton::right, 0, {0, 0}, 1, {}},
      {"LeftClickOnATriggerOpeningOnIt", true, ui::MouseButton::left, 0, {0, 0}, 1, {}},
      {"LeftPressReleasedOffTheTrigger", true, ui::MouseButton::left, 0, {200, 80}, 1, {}},
      {"ControlLeftClickOnATriggerOpeningOnIt",
       true,
       ui::MouseButton::left,
       kControl,
       {0, 0},
       1,
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> taps;
    MenuTrigger menu = trigger([] {});
    menu.opensOnLeftClick = row.opensOnLeftClick;
    ui::Window window("trigger");
    const auto host = std::make_shared<ui::HostingView>(
        menu.over(ui::ColorView(ui::Color::gray()).frame(100, 50).onTapGesture([&] {
          taps.push_back("tap");
        })));
    window.setFrame({100, 100, 100, 50});
    window.setContentView(host);
    window.orderFrontRegardless();
    host->update();
    const base::Point centre{150, 125};
    mac_->movePointer(centre);
    const std::size_t before = mac_->menusShown().size();
    EXPECT_TRUE(window.mouseDown(centre, row.button, true, row.flags));
    EXPECT_EQ(mac_->menusShown().size(), before + row.menus) << "while the button is down";
    const base::Point release{centre.x + row.release.x, centre.y + row.release.y};
    mac_->movePointer(release);
    window.mouseDragged(release);
    window.mouseUp(release, row.button);
    EXPECT_EQ(mac_->menusShown().size(), before + row.menus);
    if (row.menus > 0) {
      EXPECT_EQ(mac_->menusShown().back(), (std::vector<std::string>{"Go"}));
    }
    EXPECT_EQ(taps, row.taps);
  }
}

// A menu that opens at the pointer stands where the click was, also when
// the press is handled after the pointer has moved on.
TEST_F(MenuTriggerTest, AMenuAtThePointerOpensWhereTheClickWas) {
  using platform::modifier::kControl;
  const struct {
    const char* name;
    bool opensAtPointer;
    bool opensOnLeftClick;
    ui::MouseButton button;
    std::uint64_t flags;
  } rows[] = {
      {"RightClick", true, false, ui::MouseButton::right, 0},
      {"ControlLeftClick", true, false, ui::MouseButton::left, kControl},
      {"LeftPressOnATriggerOpeningOnIt", true, true, ui::MouseButton::left, 0},
      // A trigger that opens beside its view but does not know where that is.
      {"BesideAViewOfNoKnownPlace", false, false, ui::MouseButton::right, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MenuTrigger menu = trigger([] {});
    menu.opensAtPointer = row.opensAtPointer;
    menu.opensOnLeftClick = row.opensOnLeftClick;
    ui::Window window("trigger");
    const auto host = std::make_shared<ui::HostingView>(
        menu.over(ui::ColorView(ui::Color::gray()).frame(100, 50)));
    window.setFrame({100, 100, 100, 50});
    window.setContentView(host);
    window.orderFrontRegardless();
    host->update();
    const base::Point click{130, 140};
    mac_->movePointer({600, 500});  // where the pointer is by the time the press is handled
    const std::size_t before = mac_->menuLocations().size();
    EXPECT_TRUE(window.mouseDown(click, row.button, true, row.flags));
    ASSERT_EQ(mac_->menuLocations().size(), before + 1);
    EXPECT_EQ(mac_->menuLocations().back(), click);
    window.mouseUp(click, row.button);
  }
}

TEST_F(MenuTriggerTest, ProgramComesForwardAndTheFocusReturnsAfterTheMenu) {
  ASSERT_EQ(front(), "com.apple.Safari");
  std::optional<bool> activeWhileOpen;
  mac_->queueMenuAnswer("Go");
  trigger([&] { activeWhileOpen = application().isActive(); }).open();
  EXPECT_EQ(activeWhileOpen, std::optional<bool>(true));
  EXPECT_EQ(openFlags_, (std::vector<bool>{true, false}));
  scheduler_.advanceBy(0.19s);
  EXPECT_EQ(front(), "(Strandle)");
  scheduler_.advanceBy(0.02s);
  EXPECT_EQ(front(), "com.apple.Safari");
}

TEST_F(MenuTriggerTest, ProgramInFrontAlreadyGivesTheFocusToNoOne) {
  application().activate(false);
  trigger([] {}).open();
  scheduler_.advanceBy(0.3s);
  EXPECT_TRUE(application().isActive());
}

TEST_F(MenuTriggerTest, ItemThatBringsAnotherAppForwardKeepsIt) {
  mac_->queueMenuAnswer("Go");
  trigger([this] { mac_->activate("com.apple.mail"); }).open();
  scheduler_.advanceBy(0.3s);
  EXPECT_EQ(front(), "com.apple.mail");
}

TEST_F(MenuTriggerTest, NoMenuChangesNothing) {
  MenuTrigger none{.isOpen = [this](bool open) { openFlags_.push_back(open); },
                   .makeMenu = [] { return std::optional<platform::Menu>(); }};
  none.open();
  EXPECT_TRUE(openFlags_.empty());
  EXPECT_TRUE(mac_->menusShown().empty());
  EXPECT_EQ(front(), "com.apple.Safari");
}

TEST_F(MenuTriggerTest, AppThatHidMeanwhileIsNotBroughtBack) {
  trigger([] {}).open();
  mac_->setHidden("com.apple.Safari", true);
  scheduler_.advanceBy(0.3s);
  EXPECT_TRUE(mac_->app("com.apple.Safari")->hidden);
}

}  // namespace
}  // namespace strandle
