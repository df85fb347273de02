// The bars per screen: built for every screen, shown where the Dock keeps a
// strip or the pointer is, rebuilt or moved as the screens change, and the
// Dock warnings when no screen has a strip.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bar/bar_background.h"
#include "bar/bar_hosting_view.h"
#include "bar_fixture.h"
#include "model/dock_store.h"
#include "platform/preferences.h"
#include "platform/window_server.h"
#include "ui/drag_session.h"

namespace strandle {
namespace {

using Cover = BarController::Cover;

TEST_F(BarTest, TwoScreensWithAStripOnOneShowOnlyThatBarUntilThePointerComes) {
  boot(kTwoDisplays);
  ASSERT_EQ(bars().bars.size(), 2u);
  ASSERT_EQ(bars().bandScreens.size(), 1u);
  EXPECT_EQ(bars().bandScreens[0], bar(0).screen);
  EXPECT_EQ(bar(0).display, 1u);
  EXPECT_EQ(bar(1).display, 2u);
  EXPECT_EQ(bar(0).panel->frame(), (base::Rect{0, 0, 1512, 72}));
  EXPECT_EQ(bar(1).panel->frame(), (base::Rect{1512, -98, 1920, 72}));
  EXPECT_EQ(bar(0).panel->level(),
            mac().windowServer().windowLevelForKey(platform::windowlevelkey::kDock) + 1);
  EXPECT_TRUE(bar(0).panel->isVisible());
  EXPECT_FALSE(bar(1).panel->isVisible());
  EXPECT_FALSE(bar(1).panel->isWanted);
  EXPECT_EQ(controller().store().barFrames.size(), 2u);

  const auto from = mark();
  mac().movePointer({2000, 500});
  advance(0.05);
  EXPECT_TRUE(bar(1).panel->isVisible());
  EXPECT_TRUE(
      logged("bar: display 2 shows by a quick slide in 0.22 s, from 72.0 pt down to 0.0, panel "
             "ordered in first",
             from));
  // Further moves on the same display change nothing.
  const int slides = bar(1).panel->animationCount;
  mac().movePointer({2100, 400});
  advance(0.5);
  EXPECT_EQ(bar(1).panel->animationCount, slides);
  // Leaving it again takes the bar down; the strip screen's bar stays.
  mac().movePointer({700, 500});
  advance(0.5);
  EXPECT_FALSE(bar(1).panel->isVisible());
  EXPECT_TRUE(bar(0).panel->isVisible());
}

TEST_F(BarTest, PluggingInAScreenBuildsTheBarsAgain) {
  boot("{}");
  ASSERT_EQ(bars().bars.size(), 1u);
  const auto old = bar(0).panel;
  const auto from = mark();
  sim::ScenarioDisplay second;
  second.id = 2;
  second.frame = {1512, 0, 1920, 1080};
  mac().connectDisplay(second);
  advance(0.5);
  ASSERT_EQ(bars().bars.size(), 2u);
  EXPECT_TRUE(
      loggedStart("layout: bars built again for 2 screens; Dock strip on [display 1]", from));
  EXPECT_FALSE(old->isVisible());
  EXPECT_NE(bar(0).panel, old);
}

TEST_F(BarTest, SameScreensOnlyCheckVisibilityAndAHeightChangeMovesTheBars) {
  boot("{}");
  const auto panel = bar(0).panel;
  auto from = mark();
  bars().rebuild();
  EXPECT_TRUE(
      logged("layout: same screens; Dock strip on [display 1]; only visibility checked", from));
  EXPECT_EQ(bar(0).panel, panel);

  from = mark();
  bars().height = 90;
  bars().rebuild();
  EXPECT_TRUE(
      logged("layout: bars moved to the new screen frames; Dock strip on [display 1]", from));
  EXPECT_EQ(bar(0).panel, panel);
  EXPECT_EQ(panel->frame(), (base::Rect{0, 0, 1512, 90}));
  EXPECT_EQ(controller().store().barFrames, (std::vector<base::Rect>{{0, 0, 1512, 90}}));
}

// The stored height is the bars' height, also past what the settings offer;
// each panel is held to its own screen, as a window is, and never below
// none. The stored value and the controller's height stay as they were.
TEST_F(BarTest, TheStoredHeightIsTheBarsAndEachPanelIsHeldToItsScreen) {
  const struct {
    const char* stored;
    double height;
    double first, second;  // the panels' heights on the 982 and 1080 pt screens
  } cases[] = {
      {"130", 130, 130, 130},    {"121.7", 121.7, 121.7, 121.7},
      {"1000", 1000, 982, 1000}, {"1e6", 1e6, 982, 1080},
      {"-5", -5, 0, 0},
  };
  for (const auto& c : cases) {
    boot(std::string(R"({
      "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
                   {"id": 2, "frame": [1512, 0, 1920, 1080]}],
      "defaults": {"com.tarnell.Morvane": {"barHeight": )") +
         c.stored + "}}}");
    EXPECT_EQ(bars().height, c.height) << c.stored;
    EXPECT_EQ(bar(0).panel->frame(), (base::Rect{0, 0, 1512, c.first})) << c.stored;
    EXPECT_EQ(bar(1).panel->frame().height(), c.second) << c.stored;
    EXPECT_EQ(platform::UserDefaults::standard().number("barHeight"), c.height) << c.stored;
    // A panel held to its screen is where it belongs: the same screens
    // again only check visibility.
    const auto from = mark();
    bars().rebuild();
    EXPECT_TRUE(
        logged("layout: same screens; Dock strip on [display 1]; only visibility checked", from))
        << c.stored;
    TearDown();
  }
}

TEST_F(BarTest, ADockThatHidesItselfPutsTheWarningOnTheBarsUntilItStops) {
  boot("{}");
  mac().setDock(nlohmann::json::parse(R"({"autoHide": true})"), "test");
  advance(1.0);
  ASSERT_EQ(bars().bars.size(), 1u);
  const std::string hides =
      "The Dock is set to hide itself, so it holds no space. Turn off \"Automatically hide and "
      "show the Dock\".";
  EXPECT_EQ(bars().warning, hides);
  EXPECT_EQ(bar(0).hosting->rootView().warning(), hides);
  EXPECT_TRUE(bar(0).panel->isVisible());
  EXPECT_EQ(bars().bandScreens, (std::vector<base::Rect>{bar(0).screen}));

  mac().setDock(nlohmann::json::parse(R"({"autoHide": false})"), "test");
  advance(1.0);
  EXPECT_FALSE(bars().warning.has_value());
  EXPECT_FALSE(bar(0).hosting->rootView().warning().has_value());
}

TEST_F(BarTest, ADockOnTheSideGetsItsOwnWarning) {
  boot("{}");
  mac().setDock(nlohmann::json::parse(R"({"orientation": 3})"), "test");
  EXPECT_EQ(bars().dockWarning(),
            "The Dock is on the side of the screen. Move it to the bottom so it holds space under "
            "the bar.");
}

TEST_F(BarTest, DockWithoutReadableSettingsGivesTheGenericWarning) {
  boot(R"({"dock": {"missing": ["CoreDockGetAutoHideEnabled"]}})");
  EXPECT_EQ(bars().dockWarning(), "The Dock holds no space at the bottom of any screen.");
}

TEST_F(BarTest, LabelsNameTheDisplayOrThePlace) {
  boot("{}");
  EXPECT_EQ(bars().label({0.5, -0.5, 1512.8, 982}), "display 1");
  EXPECT_EQ(bars().label({1440.7, -900.5, 100, 100}), "a screen at 1440, -900");
}

TEST_F(BarTest, BarsLiveInASpaceOfTheirOwn) {
  boot("{}");
  ASSERT_TRUE(bars().stillSpace.has_value());
  EXPECT_TRUE(
      logged("layout: bars live in Space " + std::to_string(*bars().stillSpace) + " of their own"));
  EXPECT_EQ(bar(0).panel->collectionBehavior() & ui::CollectionBehavior::canJoinAllSpaces, 0u);
  EXPECT_EQ(bar(0).bouncer->space, bars().stillSpace);
}

TEST_F(BarTest, SystemDockModeTakesEveryBarDownAndTheMonitorWithThem) {
  boot("{}");
  bars().fullScreen.spaces = {bar(0).screen};
  bars().updateVisibility();
  bars().updateEdgeMonitor();
  EXPECT_NE(bars().edgeMonitor, nullptr);
  const auto panel = bar(0).panel;
  controller().useSystemDock();
  EXPECT_TRUE(bars().bars.empty());
  EXPECT_FALSE(bars().isShown);
  EXPECT_EQ(bars().edgeMonitor, nullptr);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(controller().store().barFrames.empty());
  bars().hideAll();
  EXPECT_TRUE(bars().bars.empty());
}

// The bar controller and each bar's drag end hold the model strongly: kept
// past the program that made them (as a pending hide keeps the controller),
// they still find the model they work on, and let it go with themselves.
TEST_F(BarTest, TheBarControllerAndABarsDragEndKeepTheModel) {
  for (const bool byController : {true, false}) {
    SCOPED_TRACE(byController ? "the bar controller" : "a bar's drag end");
    TearDown();
    boot(kTwoDisplays);
    const std::weak_ptr<DockStore> model = controller().store().weak_from_this();
    std::shared_ptr<BarController> held =
        byController ? bars().shared_from_this() : std::shared_ptr<BarController>();
    std::function<void()> dragEnd = byController ? nullptr : bar(0).hosting->onDragEnd;
    // The program ends; what it left queued goes unrun.
    scheduler_.abandonWaits();
    app_.reset();
    scheduler_.endProcess();
    ASSERT_FALSE(model.expired());
    if (held) {
      model.lock()->barFrames = {{0, 0, 10, 10}};
      held->hideAll();
      EXPECT_TRUE(model.lock()->barFrames.empty());
    } else {
      model.lock()->draggingFavoriteID = "shelf-1";
      dragEnd();
      EXPECT_FALSE(model.lock()->draggingFavoriteID);
    }
    held.reset();
    dragEnd = nullptr;
    EXPECT_TRUE(model.expired());
  }
}

// A bar moved to a new frame gets a new view value, whose own state starts
// anew: the Trash that a drag lit is no longer lit in the moved bar until
// the drag reaches it again.
TEST_F(BarTest, ABarMovedToANewFrameStartsItsViewStateAnew) {
  boot(R"({"dock": {"persistent-apps": ["com.apple.finder", "com.example.Sketch"]},
           "apps": [{"bundle": "com.example.Sketch", "name": "Sketch",
                     "path": "/Applications/Sketch.app", "running": false}]})");
  BarPanel& panel = *bar(0).panel;
  // The fill behind the Trash, lit (alpha 0x1F) while a drag is over it.
  const auto trashFill = [&] {
    bar(0).hosting->layoutSubtreeIfNeeded();
    const std::string dump = bar(0).hosting->layoutDump(false);
    const std::size_t trash = dump.find("label=\"Trash\"");
    const std::size_t fill = dump.find("fill=#", trash);
    return trash == std::string::npos ? std::string() : dump.substr(fill, 14);
  };
  const base::Point from = panel.findAccessible("Sketch")->center();
  mac().movePointer(from);
  auto session = ui::DragSession::beginFrom(panel, from);
  ASSERT_TRUE(session);
  const base::Point trash = panel.findAccessible("Trash")->center();
  mac().movePointer(trash);
  session->moveTo(trash, &panel);
  advance(0.3);
  mac().movePointer({700, 500});  // the hover leaves; the drag stays over the Trash
  advance(0.3);
  ASSERT_EQ(trashFill(), "fill=#0000001F");
  const auto before = mark();
  bars().height = 80;
  bars().rebuild();
  ASSERT_TRUE(loggedStart("layout: bars moved to the new screen frames", before));
  advance(0.0);  // the hosting view's pass
  EXPECT_EQ(trashFill(), "fill=#00000000");
}

}  // namespace
}  // namespace strandle
