// Hover tracking on a simulated Mac after the tracked view's place changed:
// the tracker keeps each view's rectangle between pointer moves, so a view
// that a layout moved, whose window moved or resized, or that a hidden
// superview hides must be decided at its new place on the next move. A drag
// is no hover, and only a tracking area made for drags hears one.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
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

}  // namespace
}  // namespace strandle
