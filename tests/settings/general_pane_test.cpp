// The General pane: its counts, and its switches reaching the login item,
// "previewsSingleWindows", the tips controller and the shell's hand-over to
// the system Dock.

#include <gtest/gtest.h>

#include <cstdio>

#include "app/app_controller.h"
#include "model/dock_store.h"
#include "panelkit/tip_controller.h"
#include "platform/login_items.h"
#include "settings/general_pane.h"
#include "settings/settings_fixture.h"
#include "settings/text_frames.h"
#include "ui/hosting_view.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// The self-off caption needs both halves: the switch off and at least 100 tips shown. With tips
// on, a count of 150 still gives the usual text, and with tips off, 99 does too while 100 changes
// it. So a user who turns tips off early, after 3 say, is not told that they went off by
// themselves.
TEST(GeneralPaneTextTest, TheTipsCaptionSaysWhenTipsTurnedThemselvesOff) {
  const std::string usual =
      "A short note on each part of the bar as you point at it. Turns off by itself after 100 "
      "tips.";
  const std::string selfOff = "Turned off by itself after 100 tips. Turn on to see them again.";
  EXPECT_EQ(tipsCaption(true, 150), usual);
  EXPECT_EQ(tipsCaption(false, 3), usual);
  EXPECT_EQ(tipsCaption(false, 99), usual);
  EXPECT_EQ(tipsCaption(false, 100), selfOff);
}

// A tile's symbol stands on the number's first baseline, as a text beside
// it would, not centred on the taller number.
TEST(StatTileTest, TheSymbolStandsOnTheNumbersBaseline) {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  auto host = std::make_shared<ui::HostingView>([] {
    return StatTile{7, "Pinned Apps", "pin.fill"}.body().frame(150, std::nullopt);
  });
  host->setFrame({0, 0, 150, 80});
  host->update();
  const std::string dump = host->layoutDump();
  const auto number = textFrame(dump, "7");
  ASSERT_TRUE(number) << dump;
  double x = 0, y = 0, w = 0, h = 0;
  // The dump is plain text, so the symbol's frame is read back from the first "Symbol [" in it as
  // x, y, width and height. Fewer than four numbers read means the dump's format has changed, and
  // the test stops there instead of comparing zeros.
  const auto at = dump.find("Symbol [");
  ASSERT_NE(at, std::string::npos) << dump;
  ASSERT_EQ(std::sscanf(dump.c_str() + at, "Symbol [%lf, %lf, %lf, %lf]", &x, &y, &w, &h), 4);
  ui::TextStyle style;
  style.font =
      ui::Font::system(20, ui::FontWeight::semibold, ui::FontDesign::rounded).monospacedDigit();
  // The baseline is measured down from the top of the number's frame, so the style above has to
  // match the font the tile gives its number. y grows downward here, which makes y + h the
  // symbol's bottom edge, the one that must meet the baseline.
  const double baseline = number->minY() + ui::firstBaseline("7", style, number->width());
  EXPECT_NEAR(y + h, baseline, 0.01) << dump;
}

class GeneralPaneTest : public SettingsTest {
 protected:
  TipController& tips() { return controller().tips(); }
};

// The groups and the background list hold five entries, {a, b}, {a} and {b, c}, but only three
// different ids. The repeats cover both ways to count twice: a stands in two groups, b in a group
// and in the background.
TEST_F(GeneralPaneTest, AnAppIsCountedOnceHoweverManyGroupsHoldIt) {
  start();
  DockStore& store = controller().store();
  DockItem a, b, c;
  a.id = "com.example.A";
  b.id = "com.example.B";
  c.id = "com.example.C";
  DisplayGroup one, two;
  one.items = {a, b};
  two.items = {a};
  store.windowAppGroups.set({one, two});
  store.backgroundItems.set({b, c});
  EXPECT_EQ(runningAppCount(store), 3);
}

TEST_F(GeneralPaneTest, TheHeaderCountsAndRedrawsWhenTheModelChanges) {
  start();
  open();
  const std::string pinned = std::to_string(controller().store().pinnedItems->size());
  EXPECT_TRUE(shows("Display"));
  // The quoted number is matched together with its font, so the same digits elsewhere in the dump,
  // in a frame for instance, cannot pass for the header's count.
  EXPECT_NE(dump().find("\"" + pinned + "\" font=20 semibold"), std::string::npos) << dump();
  DockItem extra;
  extra.id = "com.example.Extra";
  // The model is edited directly with no click in the panel, so the new count can reach the header
  // only because the pane follows the store. The expected number is worked out after the edit,
  // which leaves the test independent of how many apps the simulated Mac starts with.
  controller().store().backgroundItems.edit([&](auto& items) { items.push_back(extra); });
  settle();
  const std::string running = std::to_string(runningAppCount(controller().store()));
  EXPECT_NE(dump().find("\"" + running + "\" font=20 semibold"), std::string::npos);
}

// The extra text adds a second "displays" member after the fixture's one-screen list, and the test
// relies on the later one being read. The label turns plural along with the count.
TEST_F(GeneralPaneTest, TwoScreensReadDisplays) {
  start("", R"(, "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
                              {"id": 2, "frame": [1512, 0, 1920, 1080]}])");
  open();
  EXPECT_TRUE(shows("Displays"));
  EXPECT_NE(dump().find("\"2\" font=20 semibold"), std::string::npos);
}

// The status is read from the platform's login items rather than from the switch, so each click
// has to register or unregister for real. #007AFF is the fill looked for once the item is enabled.
TEST_F(GeneralPaneTest, TheLoginSwitchShowsTheOutcome) {
  start();
  open();
  clickOn("Open Strandle at login");
  EXPECT_EQ(platform::Platform::current().loginItems().status(),
            platform::LoginItemStatus::enabled);
  EXPECT_NE(dump().find("fill=#007AFF"), std::string::npos);
  clickOn("Open Strandle at login");
  EXPECT_EQ(platform::Platform::current().loginItems().status(),
            platform::LoginItemStatus::notRegistered);
}

// The fixture stores only the bar height, so this key starts out absent while the switch already
// stands on. The first click therefore writes false and the second true, an explicit value both
// times.
TEST_F(GeneralPaneTest, ThePreviewsSwitchWritesTheDefaultOnEveryClick) {
  start();
  open();
  EXPECT_FALSE(defaults().boolean("previewsSingleWindows"));
  clickOn("Preview apps with one window");
  EXPECT_EQ(defaults().boolean("previewsSingleWindows"), false);
  clickOn("Preview apps with one window");
  EXPECT_EQ(defaults().boolean("previewsSingleWindows"), true);
}

TEST_F(GeneralPaneTest, TurningTipsOnResetsTheCountAndOffDismisses) {
  start();
  open();
  // Switch off and count at 100 together are the state in which the caption tells of the self
  // turn-off; setting them by hand spares showing a hundred tips.
  tips().isOn.set(false);
  tips().shownCount.set(100);
  settle();
  EXPECT_NE(dump().find("Turned off by itself after 100 tips."), std::string::npos);
  clickOn("Show tips");
  EXPECT_TRUE(tips().isOn.get());
  EXPECT_EQ(tips().shownCount.get(), 0);
  // A count other than zero is needed here: after the reset to 0, a switch that wrongly cleared
  // the count on turning off would go unnoticed. The 7 must survive, and no tip may be left
  // pending.
  tips().shownCount.set(7);
  clickOn("Show tips");
  EXPECT_FALSE(tips().isOn.get());
  EXPECT_EQ(tips().shownCount.get(), 7);
  EXPECT_FALSE(tips().pending);
}

TEST_F(GeneralPaneTest, SwitchClosesTheSettingsAndHandsTheScreenToTheSystemDock) {
  start();
  open();
  // The card lies below the panel's fold: the click scrolls it into sight.
  const auto hidden = panel().findAccessible("Switch");
  ASSERT_TRUE(hidden);
  // Screen coordinates grow upward, so a smaller minY means the button lies below the panel's
  // bottom edge. The check makes sure that the click below really has to scroll first.
  EXPECT_LT(hidden->screenFrame.minY(), panel().frame().minY());
  clickOn("Switch");
  EXPECT_FALSE(settings().isOpen.get());
  EXPECT_EQ(controller().mode(), BarMode::systemDock);
  EXPECT_TRUE(controller().statusItem());
  EXPECT_EQ(defaults().string("mode"), "systemDock");
}

}  // namespace
}  // namespace strandle
