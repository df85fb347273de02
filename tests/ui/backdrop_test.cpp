// What shows through the program's glass and materials: the screen behind
// the window blurred by the radius the glass holds, in the glass's shape
// only, and blurred again only when what lies behind changes.

#include "ui/backdrop.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/scheduler.h"
#include "edge_ramp.h"
#include "first_difference.h"
#include "ui/canvas.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
#include "ui/view.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRadiusPath = "filters.glassBackground.inputBlurRadius";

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

// A window 220 × 60 points whose own content is black on the left of
// x = 110 and white on the right, with a clear glass of `frame` over it.
std::unique_ptr<Window> halvesUnderGlass(const base::Rect& frame, double corner = 0) {
  auto window = std::make_unique<Window>("panel");
  window->setFrame({0, 0, 220, 60});
  window->setOpaque(false);
  window->setBackgroundColor(Color::clear());
  window->setHasShadow(false);
  auto content = std::make_shared<NativeView>(base::Rect{0, 0, 220, 60});
  for (const auto& [x, color] :
       {std::pair{0.0, Color::black()}, std::pair{110.0, Color::white()}}) {
    auto half = std::make_shared<Box>(base::Rect{x, 0, 110, 60});
    half->boxType = Box::BoxType::custom;
    half->fillColor = color;
    content->addSubview(half);
  }
  auto glass = std::make_shared<GlassEffectView>(frame);
  glass->style = GlassEffectView::Style::clear;
  glass->cornerRadius = corner;
  content->addSubview(glass);
  window->setContentView(content);
  window->orderFront();
  return window;
}

TEST_F(BackdropTest, ASharpEdgeInTheWindowsOwnContentSpreadsUnderItsGlass) {
  // The glass over the bottom half.
  const auto window = halvesUnderGlass({0, 0, 220, 30});
  const Bitmap picture = renderWindow(*window, 1);
  EXPECT_LE(rampWidth(picture, 15), 2);  // above the glass
  EXPECT_GE(rampWidth(picture, 45), 9);  // under it, by the system's radius
  EXPECT_LE(rampWidth(picture, 45), 17);
}

// Glass far larger than any screen (an island of a stored padding and inset
// near 2^63, as round as a circle) blurs what lies under it where the
// picture shows it, as glass of the picture's size does: over the window's
// own content and over the screen behind the window.
TEST_F(BackdropTest, GlassFarLargerThanThePictureBlursWhatLiesUnderItThere) {
  for (const double side : {1e7, 0x1p64}) {
    SCOPED_TRACE(side);
    const base::Rect far{110 - side / 2, 30 - side / 2, side, side};
    const auto window = halvesUnderGlass(far, side / 2);
    const Bitmap own = renderWindow(*window, 1);
    for (const int y : {15, 45}) {
      EXPECT_GE(rampWidth(own, y), 9) << y;
      EXPECT_LE(rampWidth(own, y), 17) << y;
    }
    auto holder = std::make_shared<NativeView>(base::Rect{0, 0, 220, 60});
    auto glass = std::make_shared<GlassEffectView>(far);
    glass->style = GlassEffectView::Style::clear;
    glass->cornerRadius = side / 2;
    holder->addSubview(glass);
    window_.setContentView(holder);
    const Bitmap behind = renderScene(scene());
    EXPECT_GE(edgeWidth(behind, 170), 9);
    EXPECT_LE(edgeWidth(behind, 170), 17);
    EXPECT_LE(edgeWidth(behind, 100), 2);  // above the window
  }
}

// A blur radius past the largest the renderer draws (the largest screen's
// side) is drawn as that one, over the screen behind and over the window's
// own content alike.
TEST_F(BackdropTest, ABlurPastTheLargestRadiusIsDrawnAsThatOne) {
  const auto window = halvesUnderGlass({0, 0, 220, 30});
  GlassEffectView& glass = static_cast<GlassEffectView&>(*window->contentView()->subviews().back());
  const auto drawn = [&](double radius) {
    glass_->layer()->sublayers().front()->setValue(kRadiusPath, radius);
    glass.layer()->sublayers().front()->setValue(kRadiusPath, radius);
    return std::pair{renderScene(scene()), renderWindow(*window, 1)};
  };
  const auto [behind, own] = drawn(kLargestBlurRadius);
  for (const double radius : {1e19, 1e300}) {
    SCOPED_TRACE(radius);
    const auto [farBehind, farOwn] = drawn(radius);
    EXPECT_EQ(firstDifference(farBehind, behind), std::nullopt);
    EXPECT_EQ(firstDifference(farOwn, own), std::nullopt);
  }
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

TEST_F(BackdropTest, TheUltraThinMaterialLetsMoreThroughUnderTheTintOfTheAppearance) {
  const auto picture = [](Material material, ColorScheme scheme) {
    const View view =
        ZStack(Alignment::bottom(),
               {HStack({.spacing = 0}, {ColorView(Color::black()), ColorView(Color::white())}),
                RoundedRectangle(6).fill(material).frame(std::nullopt, 30)})
            .colorScheme(scheme);
    return renderView(view, {220, 60}, 1);
  };
  const Bitmap regular = picture(Material::regular, ColorScheme::light);
  const Bitmap light = picture(Material::ultraThin, ColorScheme::light);
  const Bitmap dark = picture(Material::ultraThin, ColorScheme::dark);
  for (const Bitmap* p : {&light, &dark}) EXPECT_GE(rampWidth(*p, 45), 18);  // blurred
  // Over the black, the light tint lifts it less than the regular one; the
  // dark tint leaves it dark.
  EXPECT_GT(light.pixel(45, 45).r, 0.3);
  EXPECT_LT(light.pixel(45, 45).r, regular.pixel(45, 45).r - 0.2);
  EXPECT_LT(dark.pixel(45, 45).r, 0.15);
  // Over the white, the dark tint darkens it and the light one keeps it light.
  EXPECT_LT(dark.pixel(175, 45).r, 0.7);
  EXPECT_GT(light.pixel(175, 45).r, 0.95);
}

TEST_F(BackdropTest, AMaterialWhoseCornersEndInsidePixelsShowsNoSeam) {
  // The box and its corners end inside pixels at every scale tried; what it
  // blurs is opaque, so every pixel inside its edge stays opaque.
  const View view = ZStack(
      {HStack({.spacing = 0}, {ColorView(Color::black()), ColorView(Color::white())}),
       RoundedRectangle(13.58).fill(Material::regular).frame(50.65, 50.65).offset(0.36, 0.34)});
  for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    const Bitmap picture = renderView(view, {120, 70}, scale);
    const base::Rect box{34.675 + 0.36, 9.675 + 0.34, 50.65, 50.65};
    const int x0 = static_cast<int>(std::ceil((box.minX() + 1) * scale));
    const int x1 = static_cast<int>(std::floor((box.maxX() - 1) * scale));
    const int y0 = static_cast<int>(std::ceil((box.minY() + 1) * scale));
    const int y1 = static_cast<int>(std::floor((box.maxY() - 1) * scale));
    const int midX = static_cast<int>(box.midX() * scale);
    const int midY = static_cast<int>(box.midY() * scale);
    for (int y = y0; y < y1; ++y) ASSERT_EQ(picture.pixel(midX, y).a, 1) << "row " << y;
    for (int x = x0; x < x1; ++x) ASSERT_EQ(picture.pixel(x, midY).a, 1) << "column " << x;
  }
}

// What lies beneath a blur, `w` × `h` device pixels: a gradient crossed by
// stripes, and a red spot where there is one. Drawn once, put down as
// pixels (a gradient drawn in a clip may differ from it in the last bit).
Bitmap beneathPicture(int w, int h, std::optional<base::Rect> spot) {
  Bitmap out = Bitmap::create(w, h);
  cairo_t* cr = cairo_create(out.surface());
  cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgba(ramp, 0, 0.1, 0.3, 0.8, 1);
  cairo_pattern_add_color_stop_rgba(ramp, 1, 0.9, 0.8, 0.2, 0.6);
  cairo_set_source(cr, ramp);
  cairo_paint(cr);
  cairo_pattern_destroy(ramp);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
  for (int x = 7; x < w; x += 23) cairo_rectangle(cr, x, 0, 3, h);
  cairo_fill(cr);
  if (spot) {
    cairo_set_source_rgba(cr, 0.9, 0.1, 0.1, 1);
    cairo_arc(cr, spot->midX(), spot->midY(), spot->width() / 2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

void paintBeneath(cairo_t* cr, const Bitmap& beneath) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, beneath.surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

// The largest difference of one channel between two pictures.
int largestDifference(const Bitmap& a, const Bitmap& b) {
  int most = 0;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a.rawPixel(x, y) >> shift) & 0xff) -
                                       static_cast<int>((b.rawPixel(x, y) >> shift) & 0xff)));
  return most;
}

TEST(BlurBeneathTest, AChangeRedrawnWithinTheBlursSpreadOfItBlursAsTheWholeDoes) {
  // A spot moves about beneath a rounded glass; each step redraws only the
  // spot's old and new places and the glass's shape within the blur's spread
  // of them, as a window's backing store does, from the blur kept from the
  // step before; the picture is the same as drawing it all afresh.
  const base::Rect shape{40, 20, 150, 40};  // points
  const double corner = 12;
  const std::vector<std::pair<const char*, std::optional<base::Rect>>> steps = {
      {"no spot", std::nullopt},
      {"a spot comes under the glass", base::Rect{80, 30, 16, 16}},
      {"it moves a little", base::Rect{83, 31, 16, 16}},
      {"to the glass's edge", base::Rect{150, 50, 16, 16}},
      {"to its rounded corner", base::Rect{34, 14, 12, 12}},
      {"beside it, within its reach", base::Rect{196, 30, 10, 10}},
      {"far from it", base::Rect{5, 80, 10, 10}},
      {"gone", std::nullopt}};
  for (const double scale : {1.0, 1.5, 2.0, 3.0})
    for (const double radius : {GlassEffectView::kSystemBlurRadius, kMaterialBlurRadius}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", radius " << radius);
      const int w = static_cast<int>(240 * scale), h = static_cast<int>(100 * scale);
      const double spread = blurBeneathSpread(radius, scale);
      EXPECT_LE(spread, blurBeneathReach(radius));
      KeptBlur kept;
      Bitmap picture = Bitmap::create(w, h);
      std::optional<base::Rect> was;
      for (const auto& [name, spot] : steps) {
        SCOPED_TRACE(name);
        cairo_t* cr = cairo_create(picture.surface());
        if (&spot != &steps.front().second) {
          // The redraw's damage: where the spot was and is, and the glass
          // within the blur's spread of that (in whole device pixels).
          base::Rect change = base::Rect::null();
          for (const auto& r : {was, spot})
            if (r) change = change.unionWith(*r);
          if (change.isNull()) change = {0, 0, 1, 1};
          for (const base::Rect& r :
               {change, change.insetBy(-spread, -spread).intersection(shape.insetBy(-1, -1))}) {
            if (r.isEmpty()) continue;
            const base::Rect px{r.minX() * scale, r.minY() * scale, r.width() * scale,
                                r.height() * scale};
            const base::Rect whole = px.integral();
            cairo_rectangle(cr, whole.minX(), whole.minY(), whole.width(), whole.height());
          }
          cairo_clip(cr);
        }
        const auto spotPx =
            spot ? std::optional(base::Rect{spot->minX() * scale, spot->minY() * scale,
                                            spot->width() * scale, spot->height() * scale})
                 : std::nullopt;
        const Bitmap beneath = beneathPicture(w, h, spotPx);
        paintBeneath(cr, beneath);
        cairo_scale(cr, scale, scale);
        blurBeneath(cr, shape, corner, radius, 1, &kept);
        cairo_destroy(cr);
        cairo_surface_flush(picture.surface());

        Bitmap whole = Bitmap::create(w, h);
        KeptBlur fresh;
        cairo_t* wc = cairo_create(whole.surface());
        paintBeneath(wc, beneath);
        cairo_scale(wc, scale, scale);
        blurBeneath(wc, shape, corner, radius, 1, &fresh);
        cairo_destroy(wc);
        cairo_surface_flush(whole.surface());
        // The blur made around the change is the blur made whole, pixel
        // for pixel, and so is what is put down in the clip.
        EXPECT_EQ(firstDifference(picture, whole), std::nullopt);
        ASSERT_EQ(kept.blurred.pixelWidth(), fresh.blurred.pixelWidth());
        EXPECT_EQ(firstDifference(kept.blurred, fresh.blurred), std::nullopt);
        was = spot;
      }
    }
}

TEST_F(BackdropTest, AMaterialInAClearWindowSpreadsTheEdgeOfAWindowBehindIt) {
  // Cards of the regular material in a clear window, over another app's
  // window whose edge (black to white at x = 215) crosses the second; the
  // window itself draws nothing beneath them.
  Window cards("cards");
  cards.setFrame({20, 40, 260, 120});
  cards.setOpaque(false);
  cards.setBackgroundColor(Color::clear());
  cards.setHasShadow(false);
  auto host = std::make_shared<HostingView>(
      HStack({.spacing = 20}, {RoundedRectangle(16).fill(Material::regular).frame(110, 100),
                               RoundedRectangle(16).fill(Material::regular).frame(110, 100)})
          .frame(FrameSpec{.maxWidth = infinity, .maxHeight = infinity}));
  cards.setContentView(host);
  cards.orderFront();
  scheduler_.advanceBy(0s);
  const std::vector<Backdrop> backdrops = backdropsOf(cards);
  ASSERT_EQ(backdrops.size(), 2u);
  EXPECT_EQ(backdrops[1].rect, (base::Rect{140, 10, 110, 100}));
  EXPECT_EQ(backdrops[1].cornerRadius, 16);
  EXPECT_EQ(backdrops[1].radius, kMaterialBlurRadius);

  ScreenScene s{{0, 0, 300, 200}, 1, Color::black(), {}};
  s.items.push_back({ForeignWindow{{215, -100, 400, 400}, "", Color::white()}});
  s.items.push_back({&cards});
  const Bitmap picture = renderScene(s);
  // Above the window the edge is one pixel; through the second card (x =
  // 160 to 270, y = 50 to 150 in the picture) it spreads by the material's
  // radius.
  EXPECT_LE(rampWidth(picture, 30, 170, 265), 2);
  EXPECT_GE(rampWidth(picture, 100, 170, 265), 18);
  // The same in a picture with a material that lies within the window's
  // own behind-window material: that one shows what lies behind already.
  auto effect = std::make_shared<VisualEffectView>(base::Rect{0, 0, 260, 120});
  effect->blendingMode = VisualEffectView::BlendingMode::behindWindow;
  auto content = std::make_shared<NativeView>(base::Rect{0, 0, 260, 120});
  host->setFrame({0, 0, 260, 120});
  content->addSubview(effect);
  content->addSubview(host);
  cards.setContentView(content);
  scheduler_.advanceBy(0s);
  EXPECT_EQ(backdropsOf(cards).size(), 1u);
}

TEST_F(BackdropTest, AFanOfMaterialsBlurredTogetherShowsWhatEachBlurredAloneShows) {
  // Over windows with edges and titles, at scale 2: cards side by side (one
  // blur between them), one off their grid by a pixel, one far from them,
  // one whose shape runs past the screen's edge, one half transparent.
  ScreenScene s{{0, 0, 400, 240}, 2, Color::rgb(0.18, 0.29, 0.42), {}};
  s.items.push_back({ForeignWindow{{30, 20, 180, 150}, "Window"}});
  s.items.push_back({ForeignWindow{{155, 70, 200, 140}, "Other", Color::white()}});
  const std::vector<Backdrop> fan = {{{20, 60, 70, 60}, 16, kMaterialBlurRadius, 1},
                                     {{96, 60, 70, 60}, 16, kMaterialBlurRadius, 1},
                                     {{172.5, 60, 70, 60}, 16, kMaterialBlurRadius, 1},
                                     {{250, 60, 70, 60}, 16, kMaterialBlurRadius, 0.5},
                                     {{360, 150, 70, 60}, 16, kMaterialBlurRadius, 1},
                                     {{40, 200, 70, 10}, 4, kMaterialBlurRadius, 1}};
  Behind behind;
  behind.screen = {0, 0, 400, 240};
  behind.paint = [&](cairo_t* g) { drawSceneBehind(g, s); };
  const auto drawn = [&](bool together) {
    Bitmap out = Bitmap::create(800, 480, 2);
    cairo_t* cr = cairo_create(out.surface());
    cairo_scale(cr, 2, 2);
    if (together)
      drawBackdrops(cr, fan, {0, 10}, behind);
    else
      for (const Backdrop& b : fan) drawBackdrop(cr, b, {0, 10}, behind);
    cairo_destroy(cr);
    cairo_surface_flush(out.surface());
    return out;
  };
  const Bitmap alone = drawn(false), together = drawn(true);
  EXPECT_EQ(firstDifference(together, alone), std::nullopt);
  EXPECT_LE(largestDifference(together, alone), 1);

  // Kept by what lay behind: drawn again over the same, nothing is blurred.
  behind.key = 7;
  drawn(true);
  const std::uint64_t made = backdropsBlurred();
  EXPECT_EQ(firstDifference(drawn(true), alone), std::nullopt);
  EXPECT_EQ(backdropsBlurred(), made);
}

TEST_F(BackdropTest, CardsPutDownOnTheScreenShowWhatTheirOwnPicturePaintedThereShows) {
  // Cards put down over what the screen holds (some of it translucent),
  // within a redraw's damage, in a group pushed at an offset, or within a
  // clip that is not whole pixels: the same pixels as their blur put down
  // alone on a clear picture and painted there with the same clip.
  ScreenScene s{{0, 0, 300, 160}, 2, Color::rgb(0.18, 0.29, 0.42), {}};
  s.items.push_back({ForeignWindow{{30, 20, 150, 110}, "Window"}});
  s.items.push_back({ForeignWindow{{140, 50, 150, 100}, "Other", Color::white()}});
  const std::vector<Backdrop> fan = {{{20, 40, 70, 60}, 16, kMaterialBlurRadius, 1},
                                     {{96, 40, 70, 60}, 16, kMaterialBlurRadius, 1},
                                     {{172.5, 40, 70, 60}, 16, kMaterialBlurRadius, 0.5},
                                     {{250, 100, 70, 60}, 16, kMaterialBlurRadius, 1}};
  Behind behind;
  behind.screen = {0, 0, 300, 160};
  behind.paint = [&](cairo_t* g) { drawSceneBehind(g, s); };
  enum class Clip { damage, group, offPixels };
  const auto clipTo = [](cairo_t* cr, Clip clip) {
    if (clip == Clip::offPixels) {
      cairo_rectangle(cr, 10.25, 30.25, 150.3, 100.1);
    } else {
      cairo_rectangle(cr, 0, 0, 110, 70);
      cairo_rectangle(cr, 150, 62, 150, 98);
    }
    cairo_clip(cr);
  };
  const auto screen = [] {
    Bitmap out = Bitmap::create(600, 320, 2);
    cairo_t* cr = cairo_create(out.surface());
    cairo_set_source_rgba(cr, 0.2, 0.7, 0.3, 0.6);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
    cairo_rectangle(cr, 0, 0, 250, 320);
    cairo_fill(cr);
    cairo_destroy(cr);
    return out;
  };
  const auto cardsAlone = [&] {
    Bitmap out = Bitmap::create(600, 320, 2);
    cairo_t* cr = cairo_create(out.surface());
    cairo_scale(cr, 2, 2);
    drawBackdrops(cr, fan, {0, 0}, behind);
    cairo_destroy(cr);
    return out;
  };
  for (const Clip clip : {Clip::damage, Clip::group, Clip::offPixels}) {
    SCOPED_TRACE(static_cast<int>(clip));
    Bitmap straight = screen();
    cairo_t* cr = cairo_create(straight.surface());
    cairo_scale(cr, 2, 2);
    clipTo(cr, clip);
    if (clip == Clip::group) {
      // A group is a picture of the clip's extents, its first pixel at
      // their top left.
      cairo_push_group(cr);
      cairo_set_source_rgba(cr, 0.1, 0.1, 0.8, 0.7);
      cairo_paint(cr);
      drawBackdrops(cr, fan, {0, 0}, behind);
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
    } else {
      drawBackdrops(cr, fan, {0, 0}, behind);
    }
    cairo_destroy(cr);

    Bitmap painted = screen();
    cr = cairo_create(painted.surface());
    cairo_scale(cr, 2, 2);
    clipTo(cr, clip);
    if (clip == Clip::group) {
      cairo_push_group(cr);
      cairo_set_source_rgba(cr, 0.1, 0.1, 0.8, 0.7);
      cairo_paint(cr);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, cardsAlone().surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (clip == Clip::group) {
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(straight.surface());
    cairo_surface_flush(painted.surface());
    EXPECT_EQ(firstDifference(straight, painted), std::nullopt);
  }
}

TEST_F(BackdropTest, AnOpaqueWindowShowsNothingThrough) {
  EXPECT_EQ(backdropsOf(window_).size(), 1u);
  window_.setOpaque(true);
  window_.setBackgroundColor(Color::white());
  EXPECT_TRUE(backdropsOf(window_).empty());
}

}  // namespace
}  // namespace ui
