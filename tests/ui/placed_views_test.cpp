// Native views that declarative content places are drawn and hit-tested at
// their node's place in the drawing order: a glass blurs what was declared
// before it, and content declared after it stands sharp on it and takes the
// clicks there. Inside a scroll view they show, blur what lies behind their
// window and hear the pointer only within its visible area.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "edge_ramp.h"
#include "ui/backdrop.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
#include "ui/scroll_view.h"
#include "ui/window.h"

namespace ui {
namespace {

View clearGlass() {
  return Representable([] {
    auto glass = std::make_shared<GlassEffectView>();
    glass->style = GlassEffectView::Style::clear;
    return std::static_pointer_cast<NativeView>(glass);
  });
}

TEST(PlacedViewsTest, AGlassBlursTheContentBeforeItAndTheContentAfterItStaysSharpOnIt) {
  base::Scheduler scheduler;
  Window window("panel");
  window.setFrame({0, 0, 220, 60});
  window.setOpaque(false);
  window.setBackgroundColor(Color::clear());
  window.setHasShadow(false);
  // Black left of x = 110, white right of it; the glass over the bottom
  // half; a red icon on the glass at its bottom left.
  window.setContentView(std::make_shared<HostingView>(
      ZStack(Alignment::bottomLeading(),
             {HStack({.spacing = 0}, {ColorView(Color::black()), ColorView(Color::white())}),
              clearGlass().frame(220, 30), ColorView(Color::rgb(1, 0, 0)).frame(20, 20)})));
  window.orderFront();

  const Bitmap picture = renderWindow(window, 1);
  EXPECT_LE(rampWidth(picture, 15), 2);  // above the glass
  EXPECT_GE(rampWidth(picture, 35), 9);  // under it, by the system's radius
  EXPECT_LE(rampWidth(picture, 35), 17);
  // The icon is drawn over the glass, untouched by its fill, to its edge.
  EXPECT_EQ(picture.pixel(10, 50), Color::rgb(1, 0, 0));
  EXPECT_EQ(picture.pixel(19, 50), Color::rgb(1, 0, 0));
  EXPECT_NE(picture.pixel(20, 50), Color::rgb(1, 0, 0));
  EXPECT_EQ(picture.pixel(10, 39), picture.pixel(30, 39));
}

// A native view that takes the clicks that reach it, or lets them through.
class ClickedView : public NativeView {
 public:
  ClickedView(std::vector<std::string>& log, bool passes) : log_(log), passes_(passes) {}
  NativeView* hitTest(base::Point p) override { return passes_ ? nullptr : NativeView::hitTest(p); }
  void mouseDown(const MouseEvent&) override { log_.push_back("native"); }

 private:
  std::vector<std::string>& log_;
  bool passes_;
};

TEST(PlacedViewsTest, ClicksGoToWhatIsFrontmostInTheDrawingOrder) {
  struct Case {
    std::string name;
    // The views in the order they are declared, the native view first or second.
    bool nativeFirst;
    bool nativePasses;
    base::Size contentSize;
    base::Point click;  // hosting space
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"ContentDeclaredAfterTheViewOverIt", true, false, {100, 50}, {50, 25}, {"content"}},
      {"ContentDeclaredAfterTheViewBesideTheClick", true, false, {20, 20}, {50, 25}, {"native"}},
      {"ContentDeclaredBeforeTheView", false, false, {100, 50}, {50, 25}, {"native"}},
      {"AViewThatLetsClicksThroughOverContent", false, true, {100, 50}, {50, 25}, {"content"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Scheduler scheduler;
    Window window("test");
    std::vector<std::string> log;
    const View native =
        Representable([&log, passes = c.nativePasses] {
          return std::static_pointer_cast<NativeView>(std::make_shared<ClickedView>(log, passes));
        }).frame(100, 50);
    const View content = ColorView(Color::gray())
                             .frame(c.contentSize.width, c.contentSize.height)
                             .onTapGesture([&log] { log.push_back("content"); });
    auto host = std::make_shared<HostingView>(
        ZStack(Alignment::topLeading(),
               c.nativeFirst ? std::vector{native, content} : std::vector{content, native}));
    window.setFrame({0, 0, 100, 50});
    window.setContentView(host);
    window.orderFrontRegardless();
    host->update();
    window.click({c.click.x, 50 - c.click.y}, true);
    EXPECT_EQ(log, c.expected);
  }
}

// A 220 × 80 clear window at x = 40 on a 300 × 200 screen, whose top 20
// points are a header that draws nothing and the rest a scroll view whose
// content starts with `placed`, 40 points high, scrolled 20 points down: its
// top half lies behind the header.
class ScrolledPlacedViewTest : public testing::Test {
 protected:
  void show(View placed) {
    window_.setFrame({40, 0, 220, 80});
    window_.setOpaque(false);
    window_.setBackgroundColor(Color::clear());
    window_.setHasShadow(false);
    host_ = std::make_shared<HostingView>(
        VStack({.spacing = 0},
               {ColorView(Color::clear()).frame(220, 20),
                ScrollView(Axis::vertical,
                           VStack({.spacing = 0}, {std::move(placed).frame(220, 40),
                                                   ColorView(Color::clear()).frame(220, 200)}))
                    .frame(220, 60)}));
    window_.setContentView(host_);
    window_.orderFront();
    host_->update();
    window_.scrollWheel(screen(50, 70), 0, -20);
    scheduler_.runDue();
  }
  // A point of the window's content (y down) on the screen.
  static base::Point screen(double x, double y) { return {40 + x, 80 - y}; }

  base::Scheduler scheduler_;
  Window window_{"panel"};
  std::shared_ptr<HostingView> host_;
};

TEST_F(ScrolledPlacedViewTest, AGlassShowsAndBlursWhatLiesBehindOnlyWithinTheScrollView) {
  show(clearGlass());
  // Behind the window: black left of x = 150, white right of it.
  ScreenScene scene{{0, 0, 300, 200}, 1, Color::black(), {}};
  scene.items.push_back({ForeignWindow{{150, -100, 400, 400}, "", Color::white()}});
  scene.items.push_back({&window_});
  const Bitmap picture = renderScene(scene);
  // The window's top is row 120. Behind the header (rows 120 to 140) the
  // edge stays sharp and nothing of the glass shows; in the scroll view it
  // spreads by the glass's radius.
  EXPECT_LE(rampWidth(picture, 130, 60, 250), 2);
  EXPECT_EQ(picture.pixel(100, 130), Color::black());
  EXPECT_EQ(picture.pixel(200, 130), Color::white());
  EXPECT_GE(rampWidth(picture, 150, 60, 250), 9);
  EXPECT_NE(window_.layoutDump().find("NSGlassEffectView [0, 0, 220, 40] style=clear "
                                      "clip=[0, 20, 220, 60]"),
            std::string::npos)
      << window_.layoutDump();
  ASSERT_EQ(host_->subviews().size(), 1u);
  const NativeView& glass = *host_->subviews()[0];
  // Its lower half, in its own space (y up).
  EXPECT_EQ(glass.visibleRect(), (base::Rect{0, 0, 220, 20}));
  // Scrolled wholly out of sight, it blurs nothing.
  window_.scrollWheel(screen(50, 70), 0, -40);
  scheduler_.runDue();
  EXPECT_EQ(backdropsOf(window_), std::vector<Backdrop>{});
  EXPECT_TRUE(glass.visibleRect().isEmpty());
}

// A native view that follows the pointer over its visible part and keeps
// the clicks and wheel turns it hears.
class PointerView : public NativeView {
 public:
  explicit PointerView(std::vector<std::string>& log) : log_(log) {
    addTrackingArea({}, TrackingOptions::mouseEnteredAndExited | TrackingOptions::activeAlways |
                            TrackingOptions::inVisibleRect);
  }
  void mouseEntered(const MouseEvent&, const TrackingArea&) override { log_.push_back("entered"); }
  void mouseExited(const MouseEvent&, const TrackingArea&) override { log_.push_back("exited"); }
  void mouseDown(const MouseEvent&) override { log_.push_back("down"); }
  void scrollWheel(const ScrollWheelEvent&) override { log_.push_back("wheel"); }

 private:
  std::vector<std::string>& log_;
};

TEST_F(ScrolledPlacedViewTest, AViewHearsThePointerOnlyWhereItShows) {
  std::vector<std::string> log;
  show(Representable(
      [&log] { return std::static_pointer_cast<NativeView>(std::make_shared<PointerView>(log)); }));
  // Over its top half, behind the header: the pointer, a click and a wheel
  // turn reach it not.
  window_.mouseMoved(screen(50, 10));
  window_.click(screen(50, 10), true);
  window_.scrollWheel(screen(50, 10), 0, -5);
  EXPECT_EQ(log, std::vector<std::string>{});
  // Over its bottom half, in the scroll view: they do.
  window_.mouseMoved(screen(50, 30));
  window_.click(screen(50, 30), true);
  window_.scrollWheel(screen(50, 30), 0, -5);
  EXPECT_EQ(log, (std::vector<std::string>{"entered", "down", "wheel"}));
}

}  // namespace
}  // namespace ui
