// The bar's windows and views: the panel's flags, the background's material
// before and from macOS 26 with the island style, the glass's forced blur,
// and the hosting view's drags that fly back when refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bar/bar_background.h"
#include "bar/bar_hosting_view.h"
#include "bar/bar_panel.h"
#include "bar_fixture.h"
#include "base/scheduler.h"
#include "off_main_thread.h"
#include "panelkit/bar_glass.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"

namespace strandle {
namespace {

// Checks the bar's windows and views in two settings. The view tests build a panel, background or
// glass on their own, and boot sets up only a simulated Mac, whose scenario gives the macOS
// version and so decides whether a background gets a glass. The drag tests start the whole program
// and call a hosting view's dragging methods in the order a drag would, beginning then ending,
// with the virtual clock moved on to let the fly-back picture land.
class BarViewsTest : public testing::Test {
 protected:
  void boot(const std::string& scenario = "{}") {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(scenario));
    installed_.emplace(*mac_);
  }
  // The platform was given this Mac when it was installed, so it goes first and never outlives it.
  void TearDown() override {
    installed_.reset();
    mac_.reset();
  }
  // Declared before the Mac so that it is destroyed after it.
  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
};

TEST_F(BarViewsTest, PanelSitsAboveTheDockAndNeverTakesKeyOrMain) {
  boot();
  BarPanel panel;
  EXPECT_TRUE(panel.isWanted);
  EXPECT_EQ(panel.animationCount, 0);
  EXPECT_EQ(panel.level(), platform::WindowLevel::dock + 1);
  EXPECT_EQ(panel.collectionBehavior(), 337u);
  EXPECT_FALSE(panel.canBecomeKeyWindow());
  EXPECT_FALSE(panel.canBecomeMainWindow());
  EXPECT_FALSE(panel.hasShadow());
  EXPECT_FALSE(panel.isOpaque());
}

TEST_F(BarViewsTest, BeforeMacOS26AFrostedMaterialDimFillAndTopLineStandIn) {
  boot();
  auto content = std::make_shared<ui::NativeView>();
  BarBackground background({0, 0, 1512, 72}, content);
  EXPECT_EQ(background.glass(), nullptr);
  const auto& views = background.subviews();
  // Subviews are drawn in order, the later ones on top: material, dim fill, content, then the
  // line.
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(views[0]->kind(), "NSVisualEffectView");
  EXPECT_EQ(views[1]->kind(), "DimFill");
  EXPECT_EQ(views[2], content);
  EXPECT_EQ(views[3]->kind(), "NSBox");
  // y counts up from the bottom, so a 1 pt line at the top of a 72 pt bar starts at 72 - 1 = 71.
  EXPECT_EQ(views[3]->frame(), (base::Rect{0, 71, 1512, 1}));
  // The island style changes nothing here.
  background.setIsIsland(true);
  EXPECT_EQ(background.subviews().size(), 4u);
  EXPECT_EQ(content->superview(), &background);
}

TEST_F(BarViewsTest, TheDimFillFollowsTheLightAndDarkAppearance) {
  boot();
  DimFill fill({0, 0, 100, 72});
  ASSERT_TRUE(fill.layer());
  const auto colour = [&] { return fill.layer()->model().backgroundColor; };
  // Performs one scenario action at once. The test never tells the fill about it, so a new colour
  // shows that the fill noticed the change itself.
  const auto switchTo = [&](const char* appearance) {
    sim::TimelineAction a;
    a.action = "setAppearance";
    a.fields = {{"do", a.action}, {"appearance", appearance}};
    mac_->perform(a);
  };
  EXPECT_EQ(colour(), ui::Color::windowBackground().opacity(DimFill::kAlpha));
  switchTo("dark");
  EXPECT_EQ(colour(), ui::Color::white(0.196).opacity(DimFill::kAlpha));
  switchTo("light");
  EXPECT_EQ(colour(), ui::Color::windowBackground().opacity(DimFill::kAlpha));
}

TEST_F(BarViewsTest, IslandAndBackKeepOneGlassAndTheContent) {
  boot(R"({"system": {"version": "26.0"}})");
  auto content = std::make_shared<ui::NativeView>();
  BarBackground background({0, 0, 1512, 72}, content);
  // Kept here so that the checks below can tell the same glass from a new one while it is out of
  // the view tree.
  const auto glass = background.glass();
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->contentView(), content);
  background.setIsIsland(true);
  EXPECT_EQ(glass->superview(), nullptr);
  EXPECT_EQ(content->superview(), &background);
  EXPECT_EQ(content->frame(), background.bounds());
  background.setIsIsland(false);
  EXPECT_EQ(background.glass(), glass);
  EXPECT_EQ(glass->superview(), &background);
  EXPECT_EQ(content->superview(), glass.get());
  background.setGlassKind(GlassKind::regular);
  EXPECT_EQ(glass->style, ui::GlassEffectView::Style::regular);
}

TEST_F(BarViewsTest, ClearingTheBlurPutsBackEachBackdropsOwnRadius) {
  // The layers nest as glass, then other, then backdrop and kept, so the glass has to look below
  // its direct sublayers, and it picks out backdrops by layer name.
  BarGlass glass({0, 0, 100, 40});
  const ui::Filter filter{"glassBackground", "backdropBlur", 30};
  auto backdrop = ui::Layer::make();
  backdrop->name = BarGlass::kBackdropLayerClass;
  backdrop->setFilters({filter});
  auto other = ui::Layer::make();
  other->setFilters({filter});
  // A backdrop that already keeps its own radius: that one is its own.
  auto kept = ui::Layer::make();
  kept->name = BarGlass::kBackdropLayerClass;
  kept->setFilters({filter});
  // The stored 12 differs from the filter's 30, so the end of the test can tell which of them was
  // put back.
  kept->setValue(BarGlass::kOwnRadiusKey, 12.0);
  glass.layer()->addSublayer(other);
  other->addSublayer(backdrop);
  other->addSublayer(kept);
  const auto number = [](const ui::Layer& l, const char* key) {
    return std::get<double>(*l.value(key));
  };
  glass.setBlurRadius(8);
  EXPECT_EQ(number(*backdrop, "filters.glassBackground.inputBlurRadius"), 8);
  EXPECT_EQ(number(*backdrop, "morvaneOwnBlurRadius"), 30);
  EXPECT_EQ(number(*kept, BarGlass::kBlurKeyPath), 8);
  EXPECT_EQ(number(*other, BarGlass::kBlurKeyPath), 30);  // not a backdrop layer
  EXPECT_FALSE(other->value(BarGlass::kOwnRadiusKey));
  // The first radius seen stays the layer's own, whatever it holds later.
  backdrop->setValue(BarGlass::kBlurKeyPath, 5.0);
  // No radius lifts the forced blur: backdrop returns to its stored 30, not to the 5 just written
  // or the earlier 8, and kept goes from 8 to 12.
  glass.setBlurRadius(std::nullopt);
  EXPECT_EQ(number(*backdrop, BarGlass::kBlurKeyPath), 30);
  EXPECT_EQ(number(*kept, BarGlass::kBlurKeyPath), 12);
}

TEST_F(BarViewsTest, AGlassThatPassesClicksIsNeverHit) {
  BarGlass glass({0, 0, 100, 40});
  EXPECT_EQ(glass.hitTest({10, 10}), &glass);
  glass.passesClicks = true;
  EXPECT_EQ(glass.hitTest({10, 10}), nullptr);
}

// The glass and the dim fill are the main thread's: each override and
// initialiser says so in the log when it runs anywhere else, and goes on.
TEST_F(BarViewsTest, TheGlassAndTheDimFillReportRunningOffTheMainThread) {
  boot(R"({"system": {"version": "26.0"}})");
  auto glass = std::make_shared<BarGlass>(base::Rect{0, 0, 100, 40});
  DimFill fill({0, 0, 100, 40});
  // Rows share one log and each expects to start at 0 reports of its name, so a row that makes
  // another row's view belongs after that row.
  const struct {
    const char* name;
    std::function<void()> run;
  } rows[] = {
      {"BarGlass.init", [] { BarGlass made; }},
      {"BarGlass.hitTest",
       [&] {
         EXPECT_EQ(glass->hitTest({10, 10}), glass.get());
       }},
      {"BarGlass.layout", [&] { glass->layout(); }},
      {"BarGlass.viewDidChangeEffectiveAppearance",
       [&] { glass->viewDidChangeEffectiveAppearance(); }},
      {"DimFill.updateLayer", [&] { fill.updateLayer(); }},
      {"DimFill.init", [] { DimFill made; }},  // it resolves its colour too
      {"BarBackground.init",
       [] {
         BarBackground made({0, 0, 100, 40}, std::make_shared<ui::NativeView>());
       }},
  };
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto said = [&] {
      return testing_support::offMainThreadReports(mac_->logEntries(), row.name);
    };
    row.run();
    EXPECT_EQ(said(), 0);
    // The same call again, now as the worker: the count goes from 0 to 1, so the report comes from
    // this run and is made once.
    scheduler_.runAs(worker, row.run);
    EXPECT_EQ(said(), 1);
  }
}

// A drag of one item whose single picture fills the item's frame; the picture's own rectangle
// starts at 0, 0 because it is relative to the item.
ui::DraggingSession tileDrag(base::Rect frame) {
  ui::DraggingSession session;
  session.items.push_back(
      {frame, {{{0, 0, frame.width(), frame.height()}, ui::Bitmap::create(40, 40)}}});
  return session;
}

struct Flight {
  double distance;
  double seconds;
};

class FlightTest : public testing::TestWithParam<Flight> {};

TEST_P(FlightTest, FarReleasesFlyLongerUpToACap) {
  EXPECT_NEAR(FlyBackPanel::flightDuration(GetParam().distance), GetParam().seconds, 1e-9);
}

// 540 and 2000 pt both take 0.3 s, so the cap is reached by 540 pt at the latest; 60 pt stays
// below it.
INSTANTIATE_TEST_SUITE_P(Distances, FlightTest,
                         testing::Values(Flight{60, 0.14}, Flight{540, 0.3}, Flight{2000, 0.3}));

class BarDragTest : public BarTest {
 protected:
  void SetUp() override { boot("{}"); }
};

TEST_F(BarDragTest, ARefusedDragFliesItsPictureHomeAfterTheModelHeard) {
  BarHostingView& hosting = *bar(0).hosting;
  std::vector<std::string> order;
  // Notes whether the picture's panel already exists when the model hears of the end; it was made
  // when the drag began.
  hosting.onDragEnd = [&] { order.push_back(hosting.flyBack() ? "end, panel made" : "end"); };
  EXPECT_EQ(hosting.sourceOperationMask(ui::DraggingContext::outsideApplication),
            ui::DragOperation::none);
  auto session = tileDrag({100, 10, 40, 40});
  hosting.draggingSessionWillBegin(session, {120, 30});
  // The session's own return animation is turned off because the fly-back panel shows the picture
  // going home instead.
  EXPECT_FALSE(session.animatesToStartingPositionsOnCancelOrFail);
  ASSERT_NE(hosting.flyBack(), nullptr);
  EXPECT_TRUE(hosting.flyBack()->isVisible());
  EXPECT_EQ(hosting.flyBack()->frame(), bar(0).screen);
  hosting.draggingSessionEnded(session, {660, 30}, ui::DragOperation::none);
  EXPECT_EQ(order, (std::vector<std::string>{"end, panel made"}));
  // 540 pt away: a 0.3 s flight from the release point to the tile.
  const auto* flight = hosting.flyBack()->picture()->animation("position");
  ASSERT_NE(flight, nullptr);
  EXPECT_NEAR(flight->duration, 0.3, 1e-9);
  advance(0.35);
  EXPECT_FALSE(hosting.flyBack()->isVisible());
}

TEST_F(BarDragTest, ATakenDropEndsWithoutAFlightAndANewDragCallsOffTheOldLanding) {
  BarHostingView& hosting = *bar(0).hosting;
  int ends = 0;
  hosting.onDragEnd = [&] { ++ends; };
  auto first = tileDrag({100, 10, 40, 40});
  hosting.draggingSessionWillBegin(first, {120, 30});
  hosting.draggingSessionEnded(first, {700, 30}, ui::DragOperation::none);
  // A new drag while the first picture still flies: its landing does nothing.
  auto second = tileDrag({200, 10, 40, 40});
  hosting.draggingSessionWillBegin(second, {220, 30});
  // Longer than the first flight's 0.3 s, so its landing time passes here; a landing still pending
  // would hide the panel the second drag now uses.
  advance(0.5);
  EXPECT_TRUE(hosting.flyBack()->isVisible());
  hosting.draggingSessionEnded(second, {300, 30}, ui::DragOperation::move);
  EXPECT_FALSE(hosting.flyBack()->isVisible());
  EXPECT_EQ(hosting.flyBack()->picture()->animation("position"), nullptr);
  // A drag without a picture records nothing, yet the model still hears its end.
  ui::DraggingSession bare;
  bare.items.push_back({{0, 0, 10, 10}, {}});
  hosting.draggingSessionWillBegin(bare, {5, 5});
  // With no picture to fly, the session keeps its own return animation.
  EXPECT_TRUE(bare.animatesToStartingPositionsOnCancelOrFail);
  hosting.draggingSessionEnded(bare, {5, 500}, ui::DragOperation::none);
  // One call for each of the three drags: refused, taken and without a picture.
  EXPECT_EQ(ends, 3);
}

}  // namespace
}  // namespace strandle
