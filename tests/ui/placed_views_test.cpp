// Native views that declarative content places are drawn and hit-tested at
// their node's place in the drawing order: a glass blurs what was declared
// before it, and content declared after it stands sharp on it and takes the
// clicks there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "edge_ramp.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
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

}  // namespace
}  // namespace ui
