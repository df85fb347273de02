// The floating panel kit on a simulated 1440 × 900 screen: where a panel
// stands above its tile, the glass or frosted material it stands on, its
// second fitting after the run loop turns, the first click, and the rounded
// mask; and the window properties that the panels above the bars share.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/floating_panel.h"
#include "panelkit/tip_panel.h"
#include "platform/window_server.h"
#include "tips_fixture.h"
#include "ui/effect_views.h"
#include "ui/view.h"

namespace strandle {
namespace {

// The fixed frame gives the content one known size whatever room it is offered, so the tests can
// work out a panel's frame by hand from its anchor.
ui::View block(double width, double height) {
  return ui::ColorView(ui::Color::red()).frame(width, height);
}

class FloatingPanelTest : public SimulatedScreenTest {};

TEST_F(FloatingPanelTest, StandsCentredEightPointsAboveItsTileWithinTheScreensSides) {
  start();
  struct Case {
    const char* name;
    base::Rect anchor;
    base::Size content;
    base::Rect frame;
  };
  // The wanted x is the anchor's middle less half the width: 600 + 30 - 150 = 480. It is held 8
  // points inside the screen's sides, so 130 - 150 = -20 becomes 8, and 1420 - 150 = 1270 becomes
  // 1440 - 8 - 300 = 1132. At a width of 1500 the left limit gives 8 and the right one 1440 - 8 -
  // 1500 = -68, which stands. The wanted y is the anchor's top plus 8, lowered until the panel's
  // top is at 876 at most: 876 - 200 = 676 and 876 - 800 = 76. 876 - 1000 = -124 is raised to 0.
  const Case cases[] = {
      {"centred", {600, 0, 60, 60}, {300, 200}, {480, 68, 300, 200}},
      {"left edge", {100, 0, 60, 60}, {300, 200}, {8, 68, 300, 200}},
      {"right edge", {1400, 0, 40, 60}, {300, 200}, {1132, 68, 300, 200}},
      {"wider than the screen: the right clamp wins",
       {100, 0, 60, 60},
       {1500, 40},
       {-68, 68, 1500, 40}},
      {"on no screen: the main screen's sides",
       {3000, 0, 60, 60},
       {300, 200},
       {1132, 68, 300, 200}},
      {"kept under the visible frame's top", {600, 880, 60, 60}, {300, 200}, {480, 676, 300, 200}},
      {"taller than the room above the tile: down over the tile",
       {600, 0, 60, 110},
       {300, 800},
       {480, 76, 300, 800}},
      {"taller than the screen: from the screen's bottom",
       {600, 0, 60, 60},
       {300, 1000},
       {480, 0, 300, 1000}},
  };
  for (const Case& c : cases) {
    // A new panel for each case, so that no frame or anchor carries over from the case before.
    FloatingPanel panel("test", block(c.content.width, c.content.height));
    panel.present(c.anchor);
    EXPECT_EQ(panel.frame(), c.frame) << c.name;
    EXPECT_TRUE(panel.isVisible()) << c.name;
    EXPECT_EQ(panel.anchor(), c.anchor) << c.name;
    // The hosting view's frame is in the window's own coordinates, so its origin stays at zero
    // wherever the panel stands, and only its size follows.
    EXPECT_EQ(panel.hosting().frame(), (base::Rect{0, 0, c.frame.width(), c.frame.height()}))
        << c.name;
  }
}

TEST_F(FloatingPanelTest,
       WhenTheScreensChangeAShownPanelIsPlacedAgainOrItsOwnerHearsItsTileIsGone) {
  start(R"({"displays": [{"id": 1, "frame": [0, 0, 1440, 900]},
                         {"id": 2, "frame": [1440, 0, 1920, 1080]}]})");
  FloatingPanel kept("kept", block(300, 200));
  FloatingPanel owned("owned", block(300, 200));
  int lost = 0;
  // The callback hides the panel from within the panel's own notice, so the code that calls it has
  // to cope with the panel being ordered out before the call returns.
  owned.onScreenLost = [&] {
    ++lost;
    owned.orderOut();
  };
  const base::Rect onSecond{2000, 0, 60, 60};
  kept.present(onSecond);
  owned.present(onSecond);
  advance(0.1);
  // Makes sure the panel really stood on the second display, at x = 2030 - 150 = 1880; otherwise
  // the move checked below would prove nothing.
  ASSERT_GT(kept.frame().minX(), 1440);
  mac().disconnectDisplay(2);
  advance(1);
  // Exactly one call for one lost display, even though a whole second passes afterwards.
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(owned.isVisible());
  // Without an owner to close it, the panel comes to the main screen.
  EXPECT_TRUE(kept.isVisible());
  // The anchor at x = 2000 now lies on no screen, so the main screen's sides apply and 1880 is
  // pulled back to 1440 - 8 - 300 = 1132.
  EXPECT_EQ(kept.frame(), (base::Rect{1132, 68, 300, 200}));
}

TEST_F(FloatingPanelTest, StandsOnGlassFromMacOS26UnlessLargeAndOnTheFrostedMaterialBefore) {
  struct Case {
    const char* version;
    bool large;
    bool glass;
    // One more than twice the corner radius: 25 for a radius of 12, 45 for 22. The glass case has
    // no mask and never reads its 0.
    double maskSide;  // of the frosted material's mask
  };
  const Case cases[] = {
      {"26.0", false, true, 0},
      {"26.0", true, false, 45},
      {"15.4", false, false, 25},
      {"15.4", true, false, 45},
  };
  for (const Case& c : cases) {
    start(screenDesk(c.version));
    // Held by pointer so that the panel can be destroyed before the desk it was built on is torn
    // down at the end of the pass.
    auto owned = std::make_unique<FloatingPanel>("test", block(300, 200), c.large);
    FloatingPanel& panel = *owned;
    const std::string name = std::string(c.version) + (c.large ? " large" : "");
    if (c.glass) {
      // The cast gives null for a content view of another class, which is how the test tells glass
      // from frosted material. The hosting view is the glass view's content view, but a plain
      // subview of the material.
      auto* glass = dynamic_cast<ui::GlassEffectView*>(panel.contentView().get());
      ASSERT_NE(glass, nullptr) << name;
      EXPECT_EQ(glass->contentView().get(), &panel.hosting()) << name;
    } else {
      auto* material = dynamic_cast<ui::VisualEffectView*>(panel.contentView().get());
      ASSERT_NE(material, nullptr) << name;
      EXPECT_EQ(material->material, ui::VisualEffectView::Material::popover) << name;
      EXPECT_EQ(material->blendingMode, ui::VisualEffectView::BlendingMode::behindWindow) << name;
      EXPECT_EQ(material->state, ui::VisualEffectView::State::active) << name;
      EXPECT_EQ(material->maskImage().size(), (base::Size{c.maskSide, c.maskSide})) << name;
      // The caps leave a single point in the middle to stretch: (25 - 1) / 2 = 12 on each side of
      // a mask 25 wide, and 22 on each side of one 45 wide.
      EXPECT_EQ(material->maskCapInsets(), ui::CapInsets::all((c.maskSide - 1) / 2)) << name;
      ASSERT_EQ(material->subviews().size(), 1u) << name;
      EXPECT_EQ(material->subviews()[0].get(), &panel.hosting()) << name;
    }
    EXPECT_EQ(panel.hosting().sizingOptions, ui::SizingOptions::intrinsicContentSize) << name;
    EXPECT_EQ(panel.hosting().autoresizingMask(), 18u) << name;
    owned.reset();
    // Called by hand so that the next pass can start a desk with another system version. The test
    // framework calls it once more after the test, so it has to bear a second call in a row.
    TearDown();
  }
}

TEST_F(FloatingPanelTest, TheGlassCornersAreHalfTheHeightUpTo22Points) {
  start(screenDesk("26.0"));
  // Half of 30 is 15; 44 is the height at which half reaches the limit of 22; half of 200 would be
  // 100 and is cut to 22.
  for (const auto& [height, radius] : {std::pair{30.0, 15.0}, {44.0, 22.0}, {200.0, 22.0}}) {
    FloatingPanel panel("test", block(300, height));
    // The panel is presented before the radius is read, because the radius depends on the height
    // fitted to the content.
    panel.present({600, 0, 60, 60});
    auto* glass = dynamic_cast<ui::GlassEffectView*>(panel.contentView().get());
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->cornerRadius, radius) << height;
  }
}

TEST_F(FloatingPanelTest, FitsItsContentAgainOnceTheRunLoopHasTurned) {
  start();
  // The content closure shares this number, so the test can change what the next evaluation
  // returns without building a new panel.
  auto height = std::make_shared<double>(100);
  FloatingPanel panel("test", [height] { return block(300, *height); });
  panel.present({600, 0, 60, 60});
  EXPECT_EQ(panel.frame(), (base::Rect{480, 68, 300, 100}));

  // Content that settles only after its first pass (a list that loads).
  *height = 240;
  panel.hosting().invalidate();
  // Just long enough for the queued fitting to run. The bottom edge stays at 68 and the panel
  // grows upwards, its top going from 168 to 308.
  advance(0.001);
  EXPECT_EQ(panel.frame(), (base::Rect{480, 68, 300, 240}));
  EXPECT_EQ(panel.hosting().frame(), (base::Rect{0, 0, 300, 240}));
}

// The first showing evaluates the content once: the size it fits lays the
// resolved content out again, and a view reading its frame hears where it
// finally stands.
TEST_F(FloatingPanelTest, TheFirstShowingEvaluatesItsContentOnce) {
  start();
  // Both counters are declared before the panel, whose closures hold references to them, so they
  // outlive it.
  int bodies = 0;
  std::vector<base::Rect> frames;
  FloatingPanel panel("test", [&] {
    ++bodies;
    return block(300, 200).onGeometryChange([&](base::Rect r) { frames.push_back(r); });
  });
  panel.present({600, 0, 60, 60});
  advance(0.001);
  EXPECT_EQ(bodies, 1);
  EXPECT_EQ(panel.hosting().passCount(), 1u);
  EXPECT_EQ(panel.frame(), (base::Rect{480, 68, 300, 200}));
  ASSERT_FALSE(frames.empty());
  // Only the last report is checked: the view may hear of more than one frame while the panel is
  // being fitted.
  EXPECT_EQ(frames.back(), (base::Rect{0, 0, 300, 200}));
}

TEST_F(FloatingPanelTest, PresentingAgainUnchangedDoesNoWork) {
  start();
  FloatingPanel panel("test", block(300, 200));
  panel.present({600, 0, 60, 60});
  advance(0.001);
  // Counted after the deferred fitting has run, so that work left over from the first showing is
  // not blamed on the second.
  const int shadows = panel.shadowInvalidations();
  panel.present({600, 0, 60, 60});
  advance(0.001);
  EXPECT_EQ(panel.shadowInvalidations(), shadows);
  EXPECT_EQ(panel.frame(), (base::Rect{480, 68, 300, 200}));

  // A new anchor moves it; hiding keeps the anchor for the next showing.
  panel.present({900, 0, 60, 60});
  // The middle of the new anchor is 930, and 930 - 150 = 780; the size is unchanged, so moving
  // alone is enough to renew the shadow.
  EXPECT_EQ(panel.frame(), (base::Rect{780, 68, 300, 200}));
  EXPECT_GT(panel.shadowInvalidations(), shadows);
  panel.orderOut();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(panel.anchor(), (base::Rect{900, 0, 60, 60}));
}

TEST_F(FloatingPanelTest, ContentOfNoSizeLeavesTheFrameAsItWasButIsStillShown) {
  start();
  FloatingPanel panel("test", ui::EmptyView());
  panel.present({600, 0, 60, 60});
  EXPECT_TRUE(panel.isVisible());
  // A panel never fitted keeps the empty frame it was built with, and since no frame was set there
  // is no shadow to renew.
  EXPECT_EQ(panel.frame(), base::Rect{});
  EXPECT_EQ(panel.shadowInvalidations(), 0);
}

TEST_F(FloatingPanelTest, TheDeferredFittingDoesNothingOnceThePanelIsGone) {
  start();
  auto panel = std::make_unique<FloatingPanel>("test", block(300, 200));
  panel->present({600, 0, 60, 60});
  // Destroyed between the showing and the next turn of the run loop, while the second fitting is
  // still queued. There is no value to compare: the test passes if the queued work runs without
  // touching the dead panel.
  panel.reset();
  advance(0.001);  // the queued second fitting must not reach the panel
}

TEST_F(FloatingPanelTest, TheFirstClickOfAnInactiveProgramActsOnTheContent) {
  start();
  int taps = 0;
  FloatingPanel panel("test", block(300, 200).onTapGesture([&] { ++taps; }));
  panel.present({600, 0, 60, 60});
  // The click is given in screen coordinates, here the panel's middle at (630, 168), and has to be
  // handled as well as counted by the tap.
  EXPECT_TRUE(panel.click(panel.frame().mid(), /*applicationIsActive=*/false));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(panel.hosting().acceptsFirstMouse({}));
}

TEST_F(FloatingPanelTest, RoundedMasksAreStretchableSquaresOfTwiceTheRadiusAndOne) {
  for (const double radius : {12.0, 16.0, 22.0}) {
    const RoundedMask mask = roundedMask(radius);
    EXPECT_EQ(mask.size, (base::Size{2 * radius + 1, 2 * radius + 1})) << radius;
    EXPECT_EQ(mask.image.size(), mask.size) << radius;
    EXPECT_EQ(mask.capInsets, ui::CapInsets::all(radius)) << radius;
    EXPECT_EQ(mask.resizingMode, RoundedMask::ResizingMode::stretch) << radius;
    // Clear in the very corner, filled in the middle.
    const int side = mask.image.pixelWidth();
    EXPECT_EQ(mask.image.pixel(0, 0).a, 0) << radius;
    EXPECT_EQ(mask.image.pixel(side / 2, side / 2).a, 1) << radius;
    // The middle of an edge lies between the two rounded corners, so it is filled right up to the
    // border.
    EXPECT_EQ(mask.image.pixel(side / 2, 0).a, 1) << radius;
  }
}

// The panels that float above the bars share their window settings.
TEST_F(FloatingPanelTest, PanelsAboveTheBarsFloatOnEverySpaceAndNeverTakeTheKeyboard) {
  start();
  // Read from the window server rather than written as a number, so the check is on the distance
  // from the Dock's level, not on a fixed level.
  const int dockLevel = platform::Platform::current().windowServer().windowLevelForKey(
      platform::windowlevelkey::kDock);
  struct Case {
    const char* name;
    // A factory instead of a ready window, so that each window is built in its own pass and
    // destroyed before the next one.
    std::function<std::unique_ptr<ui::Window>()> make;
    bool ignoresMouse;
    // The tip panel is built fully transparent and lets the mouse through, whereas floating panels
    // are opaque in alpha from the start and take clicks.
    double alpha;
  };
  const Case cases[] = {
      {"floating", [] { return std::make_unique<FloatingPanel>("test", block(10, 10)); }, false, 1},
      {"floating large",
       [] { return std::make_unique<FloatingPanel>("test", block(10, 10), true); }, false, 1},
      {"tip", [] { return std::make_unique<TipPanel>(); }, true, 0},
  };
  for (const Case& c : cases) {
    const auto window = c.make();
    EXPECT_EQ(window->level(), dockLevel + 2) << c.name;
    EXPECT_EQ(window->styleMask(), 128u) << c.name;
    EXPECT_EQ(window->collectionBehavior(), 337u) << c.name;
    EXPECT_EQ(window->animationBehavior(), 2) << c.name;
    EXPECT_FALSE(window->isOpaque()) << c.name;
    EXPECT_EQ(window->backgroundColor(), ui::Color::clear()) << c.name;
    EXPECT_TRUE(window->hasShadow()) << c.name;
    EXPECT_FALSE(window->canBecomeKeyWindow()) << c.name;
    EXPECT_FALSE(window->canBecomeMainWindow()) << c.name;
    EXPECT_EQ(window->ignoresMouseEvents(), c.ignoresMouse) << c.name;
    EXPECT_EQ(window->alphaValue(), c.alpha) << c.name;
    // Building a panel does not put it on screen; that takes a separate call such as present.
    EXPECT_FALSE(window->isVisible()) << c.name;
    EXPECT_EQ(window->ownWindowState().canBecomeKey, false) << c.name;
  }
}

}  // namespace
}  // namespace strandle
