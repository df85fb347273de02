// The widgets panel's controller on the virtual clock: passes once a second
// only while open, the list reused for 3 s, the panel shown once a pass has
// completed, the click outside and its guard, a pass cut off by a close, and
// optimistic removal that shows the widget again when the removal fails or
// does not take effect.

#include "tools/widget_controller.h"

#include "panelkit/floating_panel.h"
#include "tools/keep_awake_fixture.h"

namespace strandle {
namespace {

// Parameters, not captures: the coroutine outlives the call that made it.
base::Task<std::vector<WidgetEntry>> listed(std::vector<WidgetEntry> desk, double latency) {
  if (latency > 0) co_await base::sleep(base::Seconds(latency));
  co_return desk;
}

base::Task<std::optional<ui::Bitmap>> pictured(double latency) {
  if (latency > 0) co_await base::sleep(base::Seconds(latency));
  co_return ui::Bitmap::solid({10, 10}, ui::Color::white());
}

class WidgetControllerTest : public KeepAwakeFixture {
 protected:
  WidgetSource source() {
    return {[this] {
              ++lists_;
              return listed(desk_, listLatency_);
            },
            [this](WidgetEntry) {
              ++captures_;
              return pictured(captureLatency_);
            },
            [this](const DesktopWidget& w) {
              removed_.push_back(w.id);
              if (accepts_ && takesEffect_)
                std::erase_if(desk_, [&](const WidgetEntry& e) { return e.windowID == w.id; });
              return accepts_;
            },
            [] { return true; }};
  }
  std::vector<std::uint32_t> shown(const WidgetController& c) const {
    std::vector<std::uint32_t> ids;
    for (const auto& w : c.model.widgets) ids.push_back(w.id);
    return ids;
  }

  std::vector<WidgetEntry> desk_ = {{7, {10, 10, 170, 170}, "Clock", "com.apple.clock"},
                                    {9, {200, 10, 170, 170}, "Weather", std::nullopt}};
  int lists_ = 0;
  int captures_ = 0;
  double listLatency_ = 0;
  double captureLatency_ = 0;
  bool accepts_ = true;
  bool takesEffect_ = true;
  std::vector<std::uint32_t> removed_;
};

TEST_F(WidgetControllerTest, PassesRunOnceASecondOnlyWhileOpen) {
  WidgetController c(source());
  advance(5);
  EXPECT_EQ(c.passes(), 0);
  c.toggle({0, 0, 40, 60});
  advance(0);
  EXPECT_EQ(c.passes(), 1);  // the first at once
  EXPECT_TRUE(c.model.hasLooked);
  EXPECT_EQ(shown(c), (std::vector<std::uint32_t>{7, 9}));
  advance(0.99);
  EXPECT_EQ(c.passes(), 1);
  advance(0.02);
  EXPECT_EQ(c.passes(), 2);
  advance(3);
  EXPECT_EQ(c.passes(), 5);
  EXPECT_EQ(lists_, 2);      // the list is reused for 3 s
  EXPECT_EQ(captures_, 10);  // every widget pictured on every pass
  c.close();
  advance(10);
  EXPECT_EQ(c.passes(), 5);
}

TEST_F(WidgetControllerTest, ThePanelShowsOnlyOnceTheFirstPassHasCompleted) {
  listLatency_ = 0.5;
  WidgetController c(source());
  c.toggle({100, 0, 40, 60});
  EXPECT_TRUE(c.model.isOpen.get());
  advance(0.49);
  EXPECT_FALSE(c.model.hasLooked);
  EXPECT_FALSE(c.hasPanel() && c.panel().isVisible());
  advance(0.02);
  EXPECT_TRUE(c.model.hasLooked);
  EXPECT_TRUE(c.panel().isVisible());
  // A later opening shows the last widgets at once.
  c.close();
  EXPECT_FALSE(c.panel().isVisible());
  c.toggle({100, 0, 40, 60});
  EXPECT_TRUE(c.panel().isVisible());
  EXPECT_EQ(shown(c), (std::vector<std::uint32_t>{7, 9}));
}

TEST_F(WidgetControllerTest, APassCutOffByACloseIsDropped) {
  WidgetController c(source());
  c.toggle({0, 0, 40, 60});
  advance(0.1);
  captureLatency_ = 0.4;
  desk_.pop_back();
  advance(3.0);  // the next listing's pass waits for its pictures
  c.close();
  advance(1);
  EXPECT_EQ(shown(c), (std::vector<std::uint32_t>{7, 9}));
}

TEST_F(WidgetControllerTest, AClickInTheProgramOutsideThePanelClosesItAndGuardsTheTile) {
  WidgetController c(source());
  c.toggle({0, 0, 40, 60});
  advance(0.1);
  ASSERT_TRUE(c.hasMonitors());
  c.closedByClick = base::Date::now();  // what the local monitor sets
  c.close();
  EXPECT_FALSE(c.hasMonitors());
  advance(0.29);
  c.toggle({0, 0, 40, 60});  // the click that closed it reaches the tile
  EXPECT_FALSE(c.model.isOpen.get());
  advance(0.011);
  c.toggle({0, 0, 40, 60});
  EXPECT_TRUE(c.model.isOpen.get());
}

TEST_F(WidgetControllerTest, AFailedRemovalShowsTheWidgetAgain) {
  accepts_ = false;
  WidgetController c(source());
  c.toggle({0, 0, 40, 60});
  advance(0);
  c.remove(c.model.widgets[0]);
  EXPECT_EQ(shown(c), std::vector<std::uint32_t>{9});  // at once
  advance(0.1);
  EXPECT_EQ(removed_, std::vector<std::uint32_t>{7});
  EXPECT_FALSE(c.isRemoving(7));
  EXPECT_EQ(shown(c), (std::vector<std::uint32_t>{7, 9}));
}

TEST_F(WidgetControllerTest, ARemovalThatSaidItWorkedButDidNotShowsTheWidgetAfterAWhile) {
  takesEffect_ = false;
  WidgetController c(source());
  c.toggle({0, 0, 40, 60});
  advance(0);
  c.remove(c.model.widgets[0]);
  advance(0.1);
  EXPECT_EQ(shown(c), std::vector<std::uint32_t>{9});
  advance(4.8);  // still within the wait: hidden
  EXPECT_EQ(shown(c), std::vector<std::uint32_t>{9});
  advance(4);  // the next listing after the wait
  EXPECT_FALSE(c.isRemoving(7));
  EXPECT_EQ(shown(c), (std::vector<std::uint32_t>{7, 9}));
}

TEST_F(WidgetControllerTest, ARemovalThatWorkedIsForgottenOnceTheWindowGoes) {
  WidgetController c(source());
  c.toggle({0, 0, 40, 60});
  advance(0);
  c.remove(c.model.widgets[1]);
  advance(0.1);
  EXPECT_FALSE(c.isRemoving(9));
  EXPECT_EQ(shown(c), std::vector<std::uint32_t>{7});
}

TEST_F(WidgetControllerTest, AWidgetThatMovesReplacesThePanelAndAPictureAloneDoesNot) {
  WidgetController c(source());
  c.toggle({300, 0, 40, 60});
  advance(0);
  const base::Rect first = c.panel().frame();
  desk_[0].frame = {10, 10, 600, 170};  // a wider widget
  advance(2);
  EXPECT_EQ(c.panel().frame(), first);  // the old list is still in use
  advance(2);
  EXPECT_GT(c.panel().frame().width(), first.width());
}

}  // namespace
}  // namespace strandle
