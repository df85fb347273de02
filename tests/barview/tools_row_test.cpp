// The tools row on the simulated Mac: the grid's two rows in the look's
// order, the button sizes at two bar heights, the buttons' states, what a
// click and a right click do, and the tools tip on hover.

#include <string>
#include <vector>

#include "barview/bar_view.h"
#include "barview_fixture.h"
#include "buildfolders/xcode_panel.h"
#include "clipboard/clipboard_controller.h"
#include "panelkit/tip_controller.h"
#include "previews/preview_cards.h"
#include "previews/preview_panel.h"
#include "settings/settings_controller.h"
#include "stacks/stack_controller.h"
#include "stores/bar_look.h"
#include "stores/updater.h"
#include "system/pointer_watcher.h"
#include "tools/keep_awake_panel.h"
#include "tools/widget_controller.h"
#include "ui/format.h"

namespace strandle {
namespace {

// Drives the tools row of a booted bar and checks it from both ends. Some tests click or hover
// through the simulated Mac and read frames, fonts and fills back out of the text dump; others
// build a bar view by hand on the live store and read a button's computed values directly. Booting
// comes first, since store, controller and bar are used from then on. State changed through the
// controller needs simulated time to pass before it is looked for in the dump, while a view built
// by hand can be asked at once.
class ToolsRowTest : public BarViewTest {
 protected:
  // Built on the same store, services and bouncer as the live bar, so its buttons are computed
  // from the state the test has just set, with no layout pass in between.
  BarView barView() {
    return BarView(store(), controller().barServices(), bar().panel->frame(), std::nullopt,
                   bar().bouncer);
  }
  // The quotes are part of the search text, so a name that merely begins with this one does not
  // match. The frame is relative to the bar's panel, not the screen.
  base::Rect button(const std::string& name) { return frameOf(line(dump(), "\"" + name + "\"")); }
  // Puts the stack straight into the model instead of toggling it, which is enough for tests that
  // check a click on a tool clears it.
  void openAStack() {
    controller().stacks().model.stack.set(
        StackItem{FileURL::fromPath("/Users/me/Downloads", true)});
  }
};

// Sets nothing but the flag; tests store the result in the idle or lid mode directly rather than
// starting that mode for a number of minutes.
KeepAwake::Mode turnedOn() {
  KeepAwake::Mode mode;
  mode.isOn = true;
  return mode;
}

struct RowsCase {
  std::vector<BarTool> tools;
  std::vector<std::string> firstRow, secondRow;
};

// An odd count puts the extra tool in the first row: one tool gives 1 and 0, four give 2 and 2,
// five give 3 and 2.
TEST_F(ToolsRowTest, TheFirstRowHoldsTheLargerHalfInTheStoredOrder) {
  const std::vector<RowsCase> cases = {
      {{BarTool::settings}, {"Strandle Settings"}, {}},
      {{BarTool::keepAwake, BarTool::clipboard, BarTool::settings, BarTool::widgets},
       {"Keep Awake", "Clipboard"},
       {"Strandle Settings", "Widgets"}},
      {{BarTool::widgets, BarTool::clipboard, BarTool::xcode, BarTool::keepAwake,
        BarTool::settings},
       {"Widgets", "Clipboard", "Xcode DerivedData"},
       {"Keep Awake", "Strandle Settings"}},
  };
  boot(desk(72));
  for (const RowsCase& c : cases) {
    // The tools are swapped on the running bar, without a new boot, so this also covers the row
    // following a change of the look.
    controller().look().tools.set(c.tools);
    advance(0.1);
    const std::string d = dump();
    SCOPED_TRACE(d);
    const base::Rect grid = frameOf(line(d, "id=\"tools\""));
    const auto rowOf = [&](const std::vector<std::string>& names, double y) {
      // Starts below zero so that a first button at the very left edge, x = 0, still counts as
      // further right.
      double x = -1;
      for (const std::string& name : names) {
        const base::Rect f = frameOf(line(d, "label=\"" + name + "\""));
        EXPECT_EQ(f.minY(), y) << name;
        EXPECT_GT(f.minX(), x) << name;  // left to right in the stored order
        x = f.minX();
      }
    };
    rowOf(c.firstRow, grid.minY());
    // One button side of 31 and the spacing of 2 below the first row. With no second row the
    // helper loops over nothing and checks nothing.
    rowOf(c.secondRow, grid.minY() + 31 + 2);
    if (!c.secondRow.empty()) {
      // Two rows of 31 with the gap of 2 between them: 31 + 2 + 31 = 64.
      EXPECT_EQ(grid.height(), 64);
    }
  }
}

struct SizeCase {
  double height, side, symbol;
};

TEST_F(ToolsRowTest, ButtonsFollowTheBarHeight) {
  // The symbol does not simply scale with its button: 14.26 is 0.46 of 31, but the same share of
  // 19 would be 8.74, and 12 is expected there.
  for (const SizeCase c : {SizeCase{72, 31, 14.26}, SizeCase{48, 19, 12}}) {
    boot(desk(c.height));
    controller().keepAwakePanel().keepAwake().lid.set(turnedOn());
    advance(0.1);
    const std::string d = dump();
    SCOPED_TRACE(d);
    const base::Rect keepAwake = frameOf(line(d, "label=\"Keep Awake\""));
    EXPECT_EQ(keepAwake.size, (base::Size{c.side, c.side}));
    EXPECT_NE(line(d, "font=" + ui::formatNumber(c.symbol)), "");
    // A quarter of the side: 7.75 at 31, 4.75 at 19.
    EXPECT_NE(line(d, "r=" + ui::formatNumber(0.25 * c.side) + " continuous"), "");
    // The lid mode's dot, inset from the top-right corner.
    const base::Rect dot = frameOf(line(d, "Circle ["));
    EXPECT_EQ(dot.size, (base::Size{5, 5}));
    // The inset scales with the button, 4.34 at a side of 31 and 2.66 at 19, while the dot stays 5
    // points wide. In the dump y grows downwards, so the top inset below is a difference of minY
    // values.
    EXPECT_NEAR(keepAwake.maxX() - dot.maxX(), 0.14 * c.side, 1e-9);
    EXPECT_NEAR(dot.minY() - keepAwake.minY(), 0.14 * c.side, 1e-9);
    // Ends this boot so that the next height starts afresh. The framework calls TearDown once more
    // after the body, so it has to bear running twice in a row.
    TearDown();
  }
}

TEST_F(ToolsRowTest, TheKeepAwakeCupIsReplacedWithTheSymbolEffectWhenAModeStarts) {
  boot(desk(72));
  controller().keepAwakePanel().keepAwake().idle.set(turnedOn());
  // Lets the change reach the bar without time passing, so that half the duration afterwards lands
  // in the middle of the replacement.
  advance(0);
  const std::string cup = "\"cup.and.heat.waves.fill\"";
  advance(ui::ContentTransition::kReplaceDuration / 2);
  EXPECT_NE(line(dump(true), cup).find("replacing=\"cup.and.saucer\""), std::string::npos)
      << line(dump(true), cup);
  // The remaining half and a little more, so the check does not fall exactly on the end of the
  // effect.
  advance(ui::ContentTransition::kReplaceDuration / 2 + 0.02);
  EXPECT_EQ(line(dump(true), cup).find("replacing="), std::string::npos) << line(dump(true), cup);
}

TEST_F(ToolsRowTest, KeepAwakeAndSettingsShowTheirState) {
  boot(desk(72));
  const ui::Color primary = ui::Color::rgb(0, 155 / 255.0, 254 / 255.0);
  KeepAwake& keepAwake = controller().keepAwakePanel().keepAwake();

  // A copy of the button's values at this moment; it has to be fetched again after each change of
  // state.
  SymbolButton b = barView().keepAwakeButton();
  EXPECT_EQ(b.symbol, "cup.and.saucer");
  EXPECT_FALSE(b.tint);
  keepAwake.idle.set(turnedOn());
  b = barView().keepAwakeButton();
  EXPECT_EQ(b.symbol, "cup.and.heat.waves.fill");
  EXPECT_EQ(b.tint, primary);
  EXPECT_FALSE(b.hasDot);
  // The idle mode is still on here: the tint came with it, and the dot comes with the lid mode.
  keepAwake.lid.set(turnedOn());
  EXPECT_TRUE(barView().keepAwakeButton().hasDot);

  b = barView().settingsButton();
  EXPECT_EQ(b.name, "Strandle Settings");
  EXPECT_FALSE(b.tint);
  EXPECT_FALSE(b.hasDot);
  controller().updater().availableVersion().set("2.4");
  b = barView().settingsButton();
  EXPECT_EQ(b.name, "Strandle Settings: version 2.4 is available");
  EXPECT_EQ(b.tint, primary);
  EXPECT_TRUE(b.hasDot);
  // The checks above asked a view built by hand; now the live bar gets time to show the new name
  // as its help text.
  advance(0.1);
  EXPECT_NE(line(dump(), "help=\"Strandle Settings: version 2.4 is available\""), "");
}

TEST_F(ToolsRowTest, OnTheOtherDisplayTheBarsDotIsGreyButToolTintsStayPrimary) {
  boot(R"({
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982]}, {"id": 2, "frame": [1512, 0, 1920, 1080]}],
    "apps": [], "defaults": {"com.tarnell.Morvane": {"barHeight": 72}}, "pointer": [2000, 500]})");
  controller().keepAwakePanel().keepAwake().idle.set(turnedOn());
  // The pointer at x = 2000 lies on the second display, which starts at 1512. The grey expected
  // for display 1 depends on this.
  ASSERT_EQ(controller().pointer().display.get(), 2u);
  const BarView view = barView();
  EXPECT_EQ(view.dotColor(1u), ui::Color::rgb(129 / 255.0, 133 / 255.0, 142 / 255.0));
  EXPECT_EQ(view.dotColor(std::nullopt), ui::Color::rgb(0, 155 / 255.0, 254 / 255.0));
  // The tint matches the colour asked for without a display, so it stays primary although the
  // pointer is elsewhere.
  EXPECT_EQ(view.keepAwakeButton().tint, view.dotColor(std::nullopt));
}

TEST_F(ToolsRowTest, AClickTogglesThePanelAboveTheButtonAtTheBarsFullHeight) {
  boot(desk(72));
  ClipboardController& clipboard = controller().clipboard();
  const base::Point at = centre("Clipboard");
  // A stack and a preview bubble are both up before the click, so the checks after it show that
  // the click clears them.
  openAStack();
  previews().labelHovered({0, 0, 10, 10}, "Safari", std::nullopt, std::nullopt);

  ASSERT_TRUE(bar().panel->click(at));
  EXPECT_TRUE(clipboard.isOpen.get());
  EXPECT_FALSE(controller().stacks().model.stack.get());
  EXPECT_FALSE(previews().panel().isVisible());  // the click dismissed the bubble
  const base::Rect barFrame = bar().panel->frame();
  const base::Rect b = button("Clipboard");
  // The button gives the anchor its x and width, the bar its y and height. The panel's minX turns
  // the button's position into a screen one.
  EXPECT_EQ(clipboard.anchor, (base::Rect{barFrame.minX() + b.minX(), barFrame.minY(), b.width(),
                                          barFrame.height()}));
  advance(0.1);
  EXPECT_NE(line(dump(), "r=7.75 continuous fill=#000000"), "");  // the open highlight

  ASSERT_TRUE(bar().panel->click(at));
  EXPECT_FALSE(clipboard.isOpen.get());

  // Closed by a click outside it: the same click does not open it again.
  clipboard.closedByClick = base::Date::now();
  ASSERT_TRUE(bar().panel->click(at));
  EXPECT_FALSE(clipboard.isOpen.get());
  // Past the time in which a click still counts as the one that closed the panel, so the next
  // click opens it again.
  advance(0.31);
  ASSERT_TRUE(bar().panel->click(at));
  EXPECT_TRUE(clipboard.isOpen.get());
}

TEST_F(ToolsRowTest, EveryPanelToolReachesItsOwnController) {
  boot(desk(
      72, "15.4",
      R"(, "tools": ["widgets", "clipboard", "screenshot", "xcode", "keepAwake", "settings"])"));
  AppController& app = controller();
  const std::vector<std::pair<std::string, std::function<bool()>>> tools = {
      {"Widgets", [&] { return app.widgets().model.isOpen.get(); }},
      {"Xcode DerivedData", [&] { return app.xcodePanel().isOpen.get(); }},
      {"Keep Awake", [&] { return app.keepAwakePanel().isOpen.get(); }},
      {"Strandle Settings", [&] { return app.settings().isOpen.get(); }},
  };
  // The second click leaves the panel closed before the next tool is tried. The clipboard has its
  // own test above, and the screenshot tool opens no panel.
  for (const auto& [name, isOpen] : tools) {
    ASSERT_TRUE(bar().panel->click(centre(name))) << name;
    EXPECT_TRUE(isOpen()) << name;
    ASSERT_TRUE(bar().panel->click(centre(name))) << name;
    EXPECT_FALSE(isOpen()) << name;
  }
}

TEST_F(ToolsRowTest, TheScreenshotToolCapturesAndOffersItsModes) {
  boot(desk(72, "15.4", R"(, "tools": ["screenshot", "settings"])"));
  const std::string name = "Screenshot: click and drag an area, or press Space for a window";
  ASSERT_TRUE(bar().panel->click(centre(name)));
  ASSERT_FALSE(mac().processesRun().empty());
  EXPECT_EQ(mac().processesRun().back().arguments,
            (std::vector<std::string>{"/usr/sbin/screencapture", "-i", "-c"}));

  openAStack();
  previews().labelHovered({0, 0, 10, 10}, "Safari", std::nullopt, std::nullopt);
  // The answer must be queued before the right click, because the menu's result is checked as soon
  // as that click returns.
  mac().queueMenuAnswer("Capture Window");
  mac().movePointer({40, 400});  // where a menu at the pointer would show
  ASSERT_TRUE(bar().panel->rightClick(centre(name)));
  // Above the button: its bottom 4 pt over the button's top, its left edge
  // 12 pt left of the button's centre; the dump tells where it stood.
  const base::Rect button = bar().panel->findAccessible(name)->screenFrame;
  const nlohmann::json frame = mac().dump()["menuFrames"].back();
  // The dump gives the menu's frame as an array, x first and then y. These are screen coordinates
  // with y growing upwards, so maxY is the button's top.
  EXPECT_DOUBLE_EQ(frame[0].get<double>(), button.midX() - 12);
  EXPECT_DOUBLE_EQ(frame[1].get<double>(), button.maxY() + 4);
  EXPECT_FALSE(controller().stacks().model.stack.get());
  EXPECT_FALSE(previews().panel().isVisible());  // the click dismissed the bubble
  ASSERT_FALSE(mac().menusShown().empty());
  EXPECT_EQ(mac().menusShown().back(),
            (std::vector<std::string>{"Capture Area or Window", "Capture Window",
                                      "Capture This Screen", "-", "Screenshot Toolbar…"}));
  // The chosen entry adds -W to the arguments of the plain click, which shows that the menu's
  // answer was carried out.
  EXPECT_EQ(mac().processesRun().back().arguments,
            (std::vector<std::string>{"/usr/sbin/screencapture", "-i", "-W", "-c"}));
}

TEST_F(ToolsRowTest, HoveringTheToolsShowsTheirTipUnlessAPanelIsOpen) {
  boot(desk(72));
  // Starts on an app so that a preview bubble is visible and has something to fold when the
  // pointer reaches the tools.
  mac().movePointer(centre("Safari"));
  advance(0.1);
  ASSERT_TRUE(previews().panel().isVisible());
  mac().movePointer(centre("Clipboard"));
  EXPECT_TRUE(previews().panel().isFolding);  // the bubble folds as the tools are entered
  advance(0.35);
  ASSERT_EQ(controller().tips().shown, BarTip::tools);
  const base::Rect grid = frameOf(line(dump(), "id=\"tools\""));
  EXPECT_EQ(controller().tips().anchor.width(), grid.width());
  EXPECT_TRUE(previews().isIconHovered);
  EXPECT_FALSE(previews().cards().currentFrame);
  EXPECT_FALSE(previews().panel().isVisible());

  mac().movePointer({700, 500});
  advance(0.05);
  // Clears the first half's tip, so that the checks below can find none but a newly shown one.
  controller().tips().dismiss();
  controller().clipboard().isOpen.set(true);
  mac().movePointer(centre("Clipboard"));
  advance(0.35);
  EXPECT_FALSE(controller().tips().shown);
  // No tip is pending either, so none would turn up after a longer rest.
  EXPECT_FALSE(controller().tips().waiting);
  EXPECT_FALSE(previews().isIconHovered);  // treated as leaving an icon
}

}  // namespace
}  // namespace strandle
