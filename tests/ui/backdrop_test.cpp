// What shows through the program's glass and materials: the screen behind
// the window blurred by the radius the glass holds, in the glass's shape
// only, and blurred again only when what lies behind changes.

#include "ui/backdrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/scheduler.h"
#include "edge_ramp.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
#include "ui/view.h"
#include "ui/window.h"

namespace ui {
namespace {

constexpr const char* kRadiusPath = "filters.glassBackground.inputRadius";

class BackdropTest : public testing::Test {
 protected:
  BackdropTest() {
    window_.setFrame({40, 0, 220, 60});
    window_.setOpaque(false);
    window_.setBackgroundColor(Color::clear());
    window_.setHasShadow(false);
    glass_->style = GlassEffectView::Style::clear;
    window_.setContentView(glass_);
    window_.orderFront();
  }

  // Black on the left of x = 150 and white on the right, the glass along
  // the bottom across that edge.
  ScreenScene scene(double edge = 150) const {
    ScreenScene s{{0, 0, 300, 200}, 1, Color::black(), {}};
    s.items.push_back({ForeignWindow{{edge, -100, 400, 400}, "", Color::white()}});
    s.items.push_back({&window_});
    return s;
  }
  // How many pixels of a row the edge takes to climb from 10% to 90% white.
  static int edgeWidth(const Bitmap& picture, int y) { return rampWidth(picture, y, 60, 250); }

  base::Scheduler scheduler_;
  std::shared_ptr<GlassEffectView> glass_ = std::make_shared<GlassEffectView>();
  Window window_{"bar"};
};

TEST_F(BackdropTest, ASharpEdgeBehindGlassIsBlurredByTheGlasssRadius) {
  struct Case {
    const char* name;
    double radius;
    int narrowest, widest;  // the edge's 10–90% width inside the glass
  };
  // A Gaussian edge climbs 10–90% over 2.56 deviations; a radius is two.
  for (const Case& c : {Case{"SystemRadius", GlassEffectView::kSystemBlurRadius, 9, 17},
                        Case{"Forced30", 30, 30, 48}, Case{"Forced4", 4, 3, 8}}) {
    SCOPED_TRACE(c.name);
    glass_->layer()->sublayers().front()->setValue(kRadiusPath, c.radius);
    const Bitmap picture = renderScene(scene());
    EXPECT_GE(edgeWidth(picture, 170), c.narrowest);
    EXPECT_LE(edgeWidth(picture, 170), c.widest);
    // Above the glass the edge stays sharp.
    EXPECT_LE(edgeWidth(picture, 100), 2);
  }
}

TEST_F(BackdropTest, TheBlurSpreadsAsFarInPointsAndStaysInPlaceAtEveryScale) {
  // Blurred at a reduced density and enlarged back: the edge keeps its width
  // in points and its middle stays where the edge lies behind.
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    ScreenScene s = scene();
    s.scale = scale;
    const Bitmap picture = renderScene(s);
    const int y = static_cast<int>(170 * scale);
    const auto white = [&](double x) { return picture.pixel(static_cast<int>(x * scale), y).r; };
    const double low = white(60), high = white(250);
    double first = -1, last = -1, middle = -1;
    for (int px = static_cast<int>(60 * scale); px <= static_cast<int>(250 * scale); ++px) {
      const double t = (picture.pixel(px, y).r - low) / (high - low);
      if (first < 0 && t > 0.1) first = px / scale;
      if (middle < 0 && t >= 0.5) middle = (px + 0.5) / scale;
      if (t < 0.9) last = px / scale;
    }
    EXPECT_NEAR(middle, 150, 1);
    EXPECT_GE(last - first, 9);
    EXPECT_LE(last - first, 17);
    // Smooth: no step between neighbouring pixels stands out of the ramp.
    for (int px = static_cast<int>(140 * scale); px < static_cast<int>(160 * scale); ++px)
      EXPECT_LT(std::abs(picture.pixel(px + 1, y).r - picture.pixel(px, y).r), 0.12 / scale);
  }
}

TEST_F(BackdropTest, TheBlurStaysInsideTheGlasssRoundedShape) {
  glass_->cornerRadius = 20;
  const Bitmap picture = renderScene(scene(40));
  // Inside, near the edge that lies under the glass's left side, the black
  // bleeds into the white; past the rounded corner nothing blurred shows.
  EXPECT_GT(picture.pixel(42, 170).r, 0.3);
  EXPECT_LT(picture.pixel(42, 170).r, 0.85);
  EXPECT_NEAR(picture.pixel(41, 141).r, 1, 0.02);
}

TEST_F(BackdropTest, WhatLiesBehindIsBlurredAgainOnlyWhenItChanges) {
  const std::uint64_t before = backdropsBlurred();
  const Bitmap first = renderScene(scene());
  EXPECT_EQ(backdropsBlurred(), before + 1);
  const Bitmap again = renderScene(scene());
  EXPECT_EQ(backdropsBlurred(), before + 1);
  EXPECT_EQ(again.pixel(150, 170), first.pixel(150, 170));

  renderScene(scene(120));  // the window behind moved
  EXPECT_EQ(backdropsBlurred(), before + 2);
  glass_->layer()->sublayers().front()->setValue(kRadiusPath, 20.0);
  renderScene(scene(120));
  EXPECT_EQ(backdropsBlurred(), before + 3);
}

TEST_F(BackdropTest, ASharpEdgeInTheWindowsOwnContentSpreadsUnderItsGlass) {
  // Black on the left of x = 110 and white on the right, drawn by the
  // window itself; the glass over the bottom half.
  Window window("panel");
  window.setFrame({0, 0, 220, 60});
  window.setOpaque(false);
  window.setBackgroundColor(Color::clear());
  window.setHasShadow(false);
  auto content = std::make_shared<NativeView>(base::Rect{0, 0, 220, 60});
  for (const auto& [x, color] :
       {std::pair{0.0, Color::black()}, std::pair{110.0, Color::white()}}) {
    auto half = std::make_shared<Box>(base::Rect{x, 0, 110, 60});
    half->boxType = Box::BoxType::custom;
    half->fillColor = color;
    content->addSubview(half);
  }
  auto glass = std::make_shared<GlassEffectView>(base::Rect{0, 0, 220, 30});
  glass->style = GlassEffectView::Style::clear;
  content->addSubview(glass);
  window.setContentView(content);
  window.orderFront();

  const Bitmap picture = renderWindow(window, 1);
  EXPECT_LE(rampWidth(picture, 15), 2);  // above the glass
  EXPECT_GE(rampWidth(picture, 45), 9);  // under it, by the system's radius
  EXPECT_LE(rampWidth(picture, 45), 17);
}

TEST_F(BackdropTest, TheRegularMaterialShowsWhatLiesBeneathItBlurredUnderItsTint) {
  const View view =
      ZStack(Alignment::bottom(),
             {HStack({.spacing = 0}, {ColorView(Color::black()), ColorView(Color::white())}),
              RoundedRectangle(6).fill(Material::regular).frame(std::nullopt, 30)});
  auto host = std::make_shared<HostingView>(view);
  host->setFrame({0, 0, 220, 60});
  host->update();
  EXPECT_NE(host->layoutDump().find("Material [0, 30, 220, 30] RoundedRectangle r=6 regular"),
            std::string::npos)
      << host->layoutDump();

  const Bitmap picture = renderView(view, {220, 60}, 1);
  EXPECT_LE(rampWidth(picture, 15), 2);
  // The material's radius spreads the edge wider than the glass's.
  EXPECT_GE(rampWidth(picture, 45), 18);
  // Its tint lies over the blur: the black shows through lightened.
  EXPECT_GT(picture.pixel(45, 45).r, 0.7);
  EXPECT_LT(picture.pixel(45, 45).r, picture.pixel(175, 45).r);
}

TEST_F(BackdropTest, AnOpaqueWindowShowsNothingThrough) {
  EXPECT_EQ(backdropsOf(window_).size(), 1u);
  window_.setOpaque(true);
  window_.setBackgroundColor(Color::white());
  EXPECT_TRUE(backdropsOf(window_).empty());
}

}  // namespace
}  // namespace ui
