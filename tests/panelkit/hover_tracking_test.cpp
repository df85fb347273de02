// Hover tracking on a simulated Mac after the tracked view's place changed:
// the tracker keeps each view's rectangle between pointer moves, so a view
// that a layout moved, whose window moved or resized, or that a hidden
// superview hides must be decided at its new place on the next move. A drag
// is no hover, and only a tracking area made for drags hears one; the others
// hear at the release what they missed. The tracker is the main thread's,
// and its quick exit looks at every visible window of the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/scheduler.h"
#include "off_main_thread.h"
#include "panelkit/hover_tracking.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace strandle {
namespace {

class HoverTrackingTest : public testing::Test {
 protected:
  void SetUp() override {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(
        R"({"displays": [{"id": 1, "frame": [0, 0, 1440, 900]}], "pointer": [700, 800]})"));
    installed_.emplace(*mac_);
  }
  void TearDown() override {
    close();
    installed_.reset();
    mac_.reset();
  }

 public:
  // A 300 × 100 panel at (100, 400) whose content is `leading` points of
  // space, then a tracked 100 × 100 square.
  ui::View content(double leading) {
    return ui::HStack({.spacing = 0},
                      {ui::Spacer(0).frame(leading, 100),
                       onHoverTracked(ui::Rectangle().fill(ui::Color::red()).frame(100, 100),
                                      [this](bool in) { log_.push_back(in ? "+" : "-"); }),
                       ui::Spacer(0)})
        .frame(300, 100);
  }

 protected:
  // The tracker's monitors stay with the first simulated Mac of the
  // scheduler: cases share the Mac and each opens a panel of its own.
  void open() {
    log_.clear();
    panel_ = std::make_shared<ui::Window>("test");
    panel_->setFrame({100, 400, 300, 100});
    host_ = std::make_shared<ui::HostingView>(content(0));
    panel_->setContentView(host_);
    panel_->orderFrontRegardless();
    host_->update();
    settle();
  }
  void close() {
    if (panel_) panel_->orderOut();
    panel_.reset();
    host_.reset();
  }
  void settle() { scheduler_.advanceBy(base::Seconds(0.1)); }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  std::shared_ptr<ui::Window> panel_;
  std::shared_ptr<ui::HostingView> host_;
  std::vector<std::string> log_;
};

struct PlaceCase {
  const char* name;
  // Where the pointer rests (on the panel, off the square) before the change.
  base::Point before;
  std::function<void(ui::Window&, ui::HostingView&, HoverTrackingTest&)> change;
  // A point on the square's new place, off its old one.
  base::Point after;
};

TEST_F(HoverTrackingTest, AViewThatMovedIsTrackedAtItsNewPlace) {
  const std::vector<PlaceCase> cases = {
      {"a layout moved it",
       {370, 450},
       [](ui::Window&, ui::HostingView& host, HoverTrackingTest& t) {
         host.setRootView(t.content(150));
         host.update();
       },
       {260, 450}},
      {"its window moved",
       {250, 450},
       [](ui::Window& panel, ui::HostingView&, HoverTrackingTest&) {
         panel.setFrame({300, 400, 300, 100});
       },
       {310, 450}},
      {"its window grew at the bottom",
       {250, 450},
       [](ui::Window& panel, ui::HostingView& host, HoverTrackingTest&) {
         panel.setFrame({100, 300, 300, 200});  // the square now stands at y 350 to 450
         host.layoutSubtreeIfNeeded();
       },
       {150, 380}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    mac_->movePointer({150, 450});  // over the square
    mac_->movePointer(c.before);    // off it, on the panel
    ASSERT_EQ(log_, (std::vector<std::string>{"+", "-"}));
    c.change(*panel_, *host_, *this);
    settle();
    mac_->movePointer(c.after);
    EXPECT_EQ(log_, (std::vector<std::string>{"+", "-", "+"}));
    close();
  }
}

TEST_F(HoverTrackingTest, AViewUnderAHiddenSuperviewIsLeftAndShownAgainIsEntered) {
  open();
  mac_->movePointer({150, 450});
  ASSERT_EQ(log_, (std::vector<std::string>{"+"}));
  host_->setHidden(true);
  mac_->movePointer({151, 450});
  EXPECT_EQ(log_, (std::vector<std::string>{"+", "-"}));
  host_->setHidden(false);
  mac_->movePointer({152, 450});
  EXPECT_EQ(log_, (std::vector<std::string>{"+", "-", "+"}));
}

// A drag is no hover: while a button is held the tracker's area and monitors
// hear nothing, and the square is entered when the button comes up over it,
// as the tracking areas catch up with the pointer then.
TEST_F(HoverTrackingTest, ADragOverAViewIsNoHoverUntilTheButtonComesUp) {
  open();
  const auto moveTo = [&](base::Point p) {
    mac_->movePointer(p);
    ui::dispatchMouseMoved({panel_.get()}, p);
    settle();
  };
  mac_->setPressedButtons(1);
  moveTo({150, 450});
  moveTo({160, 450});
  EXPECT_TRUE(log_.empty());
  mac_->setPressedButtons(0);
  ui::dispatchMouseMoved({panel_.get()}, {160, 450});
  EXPECT_EQ(log_, (std::vector<std::string>{"+"}));
}

// A view that logs its one tracking area's crossings.
class AreaView : public ui::NativeView {
 public:
  AreaView(unsigned options, std::vector<std::string>& log) : log_(log) {
    addTrackingArea({0, 0, 100, 100}, options);
  }
  void mouseEntered(const ui::MouseEvent&, const ui::TrackingArea&) override {
    log_.push_back("+");
  }
  void mouseExited(const ui::MouseEvent&, const ui::TrackingArea&) override { log_.push_back("-"); }

 private:
  std::vector<std::string>& log_;
};

TEST_F(HoverTrackingTest, OnlyAnAreaEnabledDuringADragHearsAMoveWhileAButtonIsHeld) {
  const struct Case {
    const char* name;
    unsigned options;
    std::vector<std::string> duringDrag;
    std::vector<std::string> afterRelease;
  } cases[] = {
      {"WithoutTheOption", 0, {}, {"+"}},
      {"EnabledDuringMouseDrag",
       ui::TrackingOptions::enabledDuringMouseDrag,
       {"+", "-", "+"},
       {"+", "-", "+"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    ui::Window window("test");
    window.setFrame({100, 400, 100, 100});
    window.setContentView(std::make_shared<AreaView>(
        ui::TrackingOptions::mouseEnteredAndExited | ui::TrackingOptions::activeAlways | c.options,
        log));
    window.orderFrontRegardless();
    mac_->setPressedButtons(2);
    for (const base::Point p : {base::Point{150, 450}, {700, 800}, {150, 450}})
      ui::dispatchMouseMoved({&window}, p);
    EXPECT_EQ(log, c.duringDrag);
    mac_->setPressedButtons(0);
    ui::dispatchMouseMoved({&window}, {150, 450});
    EXPECT_EQ(log, c.afterRelease);
    window.orderOut();
  }
}

// While a button is held an area notes what it misses; once none is, it
// hears it: both crossings when the pointer left it and came back, or passed
// over it, and the one that stands otherwise.
TEST_F(HoverTrackingTest, AnAreaHearsAtTheReleaseEveryCrossingItMissed) {
  const struct Case {
    const char* name;
    base::Point start;
    std::vector<base::Point> dragged;
    std::vector<std::string> heard;
  } cases[] = {
      {"LeftAndBack", {150, 450}, {{700, 800}, {150, 450}}, {"+", "-", "+"}},
      {"PassedOver", {700, 800}, {{150, 450}, {700, 800}}, {"+", "-"}},
      {"Entered", {700, 800}, {{150, 450}}, {"+"}},
      {"Left", {150, 450}, {{700, 800}}, {"+", "-"}},
      {"NeverCrossed", {150, 450}, {{160, 450}, {150, 450}}, {"+"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    ui::Window window("test");
    window.setFrame({100, 400, 100, 100});
    window.setContentView(std::make_shared<AreaView>(
        ui::TrackingOptions::mouseEnteredAndExited | ui::TrackingOptions::activeAlways, log));
    window.orderFrontRegardless();
    ui::dispatchMouseMoved({&window}, c.start);
    mac_->setPressedButtons(1);
    for (const base::Point p : c.dragged) ui::dispatchMouseMoved({&window}, p);
    mac_->setPressedButtons(0);
    ui::dispatchMouseMoved({&window}, c.dragged.back());
    EXPECT_EQ(log, c.heard);
    window.orderOut();
  }
}

// Each entry point says in the log when it runs off the main thread, and goes on.
TEST_F(HoverTrackingTest, EveryEntryPointReportsRunningOffTheMainThread) {
  const auto view = HoverTracker::makeNSView();
  const HoverTracker tracker{[](bool) {}};
  const ui::TrackingArea area;
  const struct {
    const char* name;
    std::function<void()> run;
  } rows[] = {
      {"HoverTracker.TrackingView.init", [] { HoverTracker::TrackingView made; }},
      {"HoverTracker.makeNSView", [] { HoverTracker::makeNSView(); }},
      {"HoverTracker.updateNSView", [&] { tracker.updateNSView(*view); }},
      {"HoverTracker.viewDidMoveToWindow", [&] { view->viewDidMoveToWindow(); }},
      {"HoverTracker.updateTrackingAreas", [&] { view->updateTrackingAreas(); }},
      {"HoverTracker.viewWillMoveToWindow", [&] { view->viewWillMoveToWindow(nullptr); }},
      {"HoverTracker.mouseEntered", [&] { view->mouseEntered({}, area); }},
      {"HoverTracker.mouseExited", [&] { view->mouseExited({}, area); }},
      {"HoverTracker.hitTest",
       [&] {
         EXPECT_EQ(view->hitTest({0, 0}), nullptr);
       }},
      {"HoverTracker.installMonitors", [] { HoverTracker::TrackingView::installMonitors(); }},
      {"HoverTracker.scheduleRecompute", [] { HoverTracker::TrackingView::scheduleRecompute(); }},
      {"HoverTracker.recompute", [] { HoverTracker::TrackingView::recompute(); }},
  };
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto said = [&] {
      return testing_support::offMainThreadReports(mac_->logEntries(), row.name);
    };
    const auto before = said();
    row.run();
    settle();
    EXPECT_EQ(said(), before);
    scheduler_.runAs(worker, row.run);
    settle();
    EXPECT_EQ(said(), before + 1);
  }
}

// The view's last reference goes away on a worker: the view, and the action
// it holds, go on the main thread.
TEST_F(HoverTrackingTest, AViewReleasedOffTheMainThreadIsDestroyedOnIt) {
  std::optional<bool> destroyedOnMain;
  struct Witness {
    std::optional<bool>& onMain;
    ~Witness() { onMain = base::Scheduler::current().isMainThread(); }
  };
  auto view = HoverTracker::makeNSView();
  HoverTracker{[witness = std::make_shared<Witness>(destroyedOnMain)](bool) {}}.updateNSView(*view);
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  scheduler_.runAs(worker, [&] { view.reset(); });
  EXPECT_FALSE(destroyedOnMain.has_value());
  settle();
  EXPECT_EQ(destroyedOnMain, std::optional<bool>(true));
}

// The quick exit passes over the views only when the pointer is over no
// visible window of the program, with or without tracked views, grown by a
// point on every side.
TEST_F(HoverTrackingTest, TheQuickExitLooksAtEveryVisibleWindowOfTheProgram) {
  open();
  ui::Window plain("plain");  // holds no tracked view
  plain.setFrame({600, 100, 200, 100});
  plain.orderFrontRegardless();
  ui::Window hidden("hidden");
  hidden.setFrame({100, 100, 200, 100});
  const struct {
    const char* name;
    base::Point to;
    std::uint64_t passes;
  } rows[] = {
      {"OverNoWindow", {1000, 700}, 0},
      {"OverTheTrackedPanel", {350, 450}, 1},
      {"OverAWindowWithoutTrackedViews", {700, 150}, 1},
      {"WithinAPointOfIt", {599.5, 150}, 1},
      {"TwoPointsAway", {598, 150}, 0},
      {"OverAWindowOrderedOut", {150, 150}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::uint64_t before = HoverTracker::TrackingView::passes();
    mac_->movePointer(row.to);
    EXPECT_EQ(HoverTracker::TrackingView::passes() - before, row.passes);
  }
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace strandle
