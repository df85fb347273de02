// A window keeps its picture and redraws only what changed: after each
// change (a badge, a hover and its animation, a moving layer, a resize, a
// scale change) the picture drawn from damaged rectangles is the same, pixel
// for pixel, as the window drawn whole, and a small change redraws a small
// part (a moving picture with clear corners, only the rows of its ink); a picture handed out never
// changes afterwards. The same holds with views under and over the hosting view (what lies under it
// is kept apart), and with a glass view the content places among its views (what it blurs is
// blurred again where what lies beneath it changed), and with a material fill (drawn again only
// where what lies beneath it changed), also when what lies beneath a glass or material was one
// colour before the change. Subtrees no pass changed are not looked at again.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "first_difference.h"
#include "sample_tile.h"
#include "ui/backing_store.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/layer.h"
#include "ui/layer_view.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

struct TileInputs {
  int index = 0;
  std::optional<std::string> badge;
  friend bool operator==(const TileInputs&, const TileInputs&) = default;
};

Bitmap copyOf(const Bitmap& b) {
  Bitmap out = Bitmap::create(b.pixelWidth(), b.pixelHeight(), b.scale());
  cairo_t* cr = cairo_create(out.surface());
  cairo_set_source_surface(cr, b.surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.surface());
  return out;
}

// A disc of `colour` filling a square picture of `points` a side, 2 pixels
// to the point, clear outside it.
Bitmap disc(double points, Color colour) {
  Bitmap b = Bitmap::create(static_cast<int>(points * 2), static_cast<int>(points * 2), 2);
  cairo_t* cr = cairo_create(b.surface());
  cairo_arc(cr, points, points, points, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface());
  return b;
}

class BackingStoreTest : public testing::Test {
 protected:
  BackingStoreTest() {
    glow_->setBounds({0, 0, 60, 60});
    glow_->setContents(Bitmap::solid({60, 60}, Color::white(1, 0.5), 2));
    glow_->setPosition({40, 30});
    host_ = std::make_shared<HostingView>([this] { return body(); });
    window_.setFrame({0, 0, 420, 64});
    window_.setOpaque(false);
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    scheduler_.advanceBy(0s);
  }

  View body() const {
    std::vector<View> tiles;
    for (int i = 0; i < 6; ++i)
      tiles.push_back(Memo<TileInputs>({i, badges_[i]}, [](const TileInputs& in) {
        return sample::Tile(
            {.icon = Bitmap::solid({40, 40}, Color::rgb(0.1 * in.index, 0.5, 0.8), 2),
             .name = "Tile " + std::to_string(in.index),
             .frontmost = in.index == 1,
             .badge = in.badge});
      }));
    const View glass =
        Representable([] {
          return std::static_pointer_cast<NativeView>(std::make_shared<GlassEffectView>());
        })
            .frame(60, 30)
            .padding({0, 0, 0, 60});
    return HStack({.spacing = 4}, tiles)
        .padding(EdgeInsets::horizontal(8))
        .frame(FrameSpec{.maxWidth = infinity, .maxHeight = infinity})
        .background(If(hasGlass_, glass, EmptyView()), Alignment::trailing())
        .background(
            If(hasMaterial_,
               RoundedRectangle(8).fill(Material::ultraThin).frame(60, 30).padding({0, 0, 0, 60}),
               EmptyView()),
            Alignment::trailing())
        .background(LayerView(glow_).clipped())
        .background(RoundedRectangle(12).fill(Color::white(0.9, 0.8)));
  }

  base::Point tile(int i) const {
    return window_.findAccessible("Tile " + std::to_string(i))->center();
  }

  // The hosting view on a material and a fill, under a line (as a bar
  // stands on its background).
  void standOnBackground() {
    const base::Rect all{0, 0, 420, 64};
    auto content = std::make_shared<NativeView>(all);
    auto material = std::make_shared<VisualEffectView>(all);
    material->setAutoresizingMask(kFill);
    fill_ = std::make_shared<NativeView>(all);
    fill_->setAutoresizingMask(kFill);
    fill_->layer()->setBackgroundColor(Color::rgb(0.2, 0.4, 0.3).opacity(0.4));
    auto line = std::make_shared<Box>(base::Rect{0, 63, 420, 1});
    line->boxType = Box::BoxType::separator;
    host_->setFrame(all);
    host_->setAutoresizingMask(kFill);
    content->addSubview(material);
    content->addSubview(fill_);
    content->addSubview(host_);
    content->addSubview(line);
    window_.setContentView(content);
    scheduler_.advanceBy(0s);
  }
  static constexpr unsigned kFill = Autoresizing::widthSizable | Autoresizing::heightSizable;

  void checkSteps();

  base::Scheduler scheduler_;
  Window window_{"bar"};
  std::shared_ptr<HostingView> host_;
  std::shared_ptr<Layer> glow_ = Layer::make();
  std::vector<std::optional<std::string>> badges_ = std::vector<std::optional<std::string>>(6);
  std::shared_ptr<NativeView> fill_;
  // A glass over the fifth tile, among the views: the tiles are drawn after
  // it, the glow (when it jumps there) before it.
  bool hasGlass_ = false;
  // The same place with a material fill instead.
  bool hasMaterial_ = false;
};

TEST_F(BackingStoreTest, DrawingDamagedRectanglesEqualsDrawingWhole) {
  checkSteps();
}

TEST_F(BackingStoreTest, DrawingDamagedRectanglesOnABackgroundEqualsDrawingWhole) {
  standOnBackground();
  checkSteps();
}

TEST_F(BackingStoreTest, DrawingDamagedRectanglesAcrossAGlassAmongTheViewsEqualsDrawingWhole) {
  hasGlass_ = true;
  host_->invalidate();
  scheduler_.advanceBy(0s);
  checkSteps();
}

TEST_F(BackingStoreTest, DrawingDamagedRectanglesAcrossAMaterialAmongTheViewsEqualsDrawingWhole) {
  hasMaterial_ = true;
  host_->invalidate();
  scheduler_.advanceBy(0s);
  checkSteps();
}

TEST_F(BackingStoreTest, AMaterialIsDrawnAgainOnlyWhereWhatLiesBeneathItChanged) {
  hasMaterial_ = true;
  glow_->setPosition({335, 28});  // over the material (300 to 360 across, 17 to 47 down)
  host_->invalidate();
  scheduler_.advanceBy(0s);
  renderWindow(window_, 2);
  auto drawnAsWhole = [&] {
    const Bitmap drawn = renderWindow(window_, 2);
    BackingStore fresh;
    return !firstDifference(drawn, fresh.draw(window_, 2));
  };
  // A pass that builds the same views again draws nothing.
  host_->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(drawnAsWhole());
  EXPECT_EQ(window_.backingStore().lastDamagedPixels(), 0);

  // The glow moves a little beneath it: the glow's rows where it was and is
  // (305 to 368 across) and the material with its edge (299 to 361) are
  // drawn again, not all the material's blur reads (46 points around it).
  glow_->setPosition({338, 28});
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(drawnAsWhole());
  const double damaged = window_.backingStore().lastDamagedPixels();
  EXPECT_GT(damaged, 0);
  EXPECT_LE(damaged, (370 - 298) * 64 * 4);
  const std::vector<base::Rect>& rects = window_.backingStore().lastDamage();
  base::Rect around = base::Rect::null();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_GE(rects[i].minX(), 2 * 298) << rects[i];
    EXPECT_LE(rects[i].maxX(), 2 * 370) << rects[i];
    for (std::size_t j = i + 1; j < rects.size(); ++j)
      EXPECT_FALSE(rects[i].intersects(rects[j])) << rects[i] << " " << rects[j];
    around = around.unionWith(rects[i]);
  }
  // The material is shorter than the glow's rows: the corners of the box
  // around both, beside the glow and above or below the material, are not
  // drawn again.
  EXPECT_LT(damaged, around.width() * around.height());
}

void BackingStoreTest::checkSteps() {
  // How much of the picture a step redraws, at most (whole: all of it).
  constexpr double kWhole = -1, kSmall = 0.25, kAny = 1;
  // The round glow's move from (123.5, 21.25) to (150, 34): the box around
  // both places, 62 points and a pixel of filtering each way, is 88.5 ×
  // 64 points of the window's 420 × 64 (a 0.21 share); its ink's rows are
  // drawn again.
  constexpr double kRoundMove = 0.19;
  struct Step {
    std::string name;
    std::function<void()> change;
    double scale = 2;
    double redrawn = kSmall;
  };
  const std::vector<Step> steps = {
      {"nothing", [] {}, 2, 0},
      {"badge", [&] { badges_[2] = "3", host_->invalidate(); }},
      {"badge again", [&] { badges_[2] = "12", host_->invalidate(); }},
      {"hover", [&] { window_.mouseMoved(tile(4)); }},
      {"hover animates", [&] { scheduler_.advanceBy(60ms); }},
      {"hover settles", [&] { scheduler_.advanceBy(2s); }},
      {"glow moves",
       [&] {
         glow_->setPosition({70, 26});
       }},
      {"glow moves a little",
       [&] {
         glow_->setPosition({123.5, 21.25});
       }},
      // A picture with clear corners: only the rows of its ink are drawn
      // again, far less than the box around where it was and is.
      {"glow turns round", [&] { glow_->setContents(disc(60, Color::white(1, 0.5))); }},
      {"round glow moves",
       [&] {
         glow_->setPosition({150, 34});
       },
       2, kRoundMove},
      {"glow jumps",
       [&] {
         glow_->setPosition({330, 30});
       },
       2, kAny},
      // Beneath the glass, when there is one: what it reads is drawn again.
      {"glow moves where the glass is",
       [&] {
         glow_->setPosition({335, 28});
       },
       2, kAny},
      {"glow jumps back",
       [&] {
         glow_->setPosition({123.5, 21.25});
       },
       2, kAny},
      {"glow fades",
       [&] {
         glow_->setOpacity(0.2);
         glow_->add(BasicAnimation("opacity", 1.0, std::nullopt, 0.3), "fade");
         scheduler_.advanceBy(100ms);
       }},
      {"glow faded", [&] { scheduler_.advanceBy(1s); }},
      // Leaving eases every view a moment: what animates is redrawn.
      {"hover leaves",
       [&] {
         window_.mouseMoved({5, 100});
       },
       2, kAny},
      {"left", [&] { scheduler_.advanceBy(2s); }},
      // What lies under the views changes: all of it is drawn again, and
      // then from it.
      {"background changes",
       [&] {
         if (fill_) fill_->layer()->setBackgroundColor(Color::rgb(0.5, 0.1, 0.3).opacity(0.6));
       },
       2, fill_ ? kWhole : 0},
      {"glow moves on it",
       [&] {
         glow_->setPosition({150, 30});
       }},
      // A layer changed and changed back looks as it did: nothing is drawn.
      {"background changes back",
       [&] {
         if (!fill_) return;
         const Color was = fill_->layer()->model().backgroundColor;
         fill_->layer()->setBackgroundColor(Color::rgb(0.9, 0.9, 0.1));
         fill_->layer()->setBackgroundColor(was);
       },
       2, 0},
      {"resize",
       [&] {
         window_.setFrame({0, 0, 380, 64});
       },
       2, kWhole},
      {"scale", [] {}, 1, kWhole},
      {"badge at scale 1", [&] { badges_[0] = "1", host_->invalidate(); }, 1},
  };
  Bitmap held = renderWindow(window_, 2);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const Bitmap heldCopy = copyOf(held);
    step.change();
    scheduler_.advanceBy(0s);
    const Bitmap drawn = renderWindow(window_, step.scale);
    const double damaged = window_.backingStore().lastDamagedPixels();
    BackingStore fresh;
    const Bitmap whole = fresh.draw(window_, step.scale);
    EXPECT_EQ(firstDifference(drawn, whole), std::nullopt);
    // What a holder has does not change.
    EXPECT_EQ(firstDifference(held, heldCopy), std::nullopt);
    const double all = static_cast<double>(drawn.pixelWidth()) * drawn.pixelHeight();
    if (step.redrawn == kWhole) {
      EXPECT_EQ(damaged, all);
    } else {
      EXPECT_LE(damaged, step.redrawn * all);
      if (step.redrawn > 0) {
        EXPECT_GT(damaged, 0);
      }
    }
    held = drawn;
  }
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// A box that blurs what lies beneath it, wider than its blur carries a
// change there, over one colour, its edges inside pixels; a small spot
// beneath it moves.
class BlurOverOneColourTest : public testing::TestWithParam<bool> {
 protected:
  BlurOverOneColourTest() {
    spot_->setBounds({0, 0, 12, 12});
    spot_->setContents(Bitmap::solid({12, 12}, Color::white(1, 0.6), 2));
    spot_->setPosition({215, 30});  // past all the box reads
    auto host = std::make_shared<HostingView>([this] { return body(); });
    window_.setFrame({0, 0, 240, 60});
    window_.setOpaque(false);
    window_.setContentView(host);
    window_.orderFrontRegardless();
    scheduler_.advanceBy(0s);
  }

  // A clear glass, or a material fill (its blur under its tint).
  View body() const {
    const View glass = Representable(
        [] { return std::static_pointer_cast<NativeView>(std::make_shared<GlassEffectView>()); },
        [](NativeView& native) {
          auto& g = static_cast<GlassEffectView&>(native);
          g.style = GlassEffectView::Style::clear;
          g.cornerRadius = 9;
        });
    const View box = GetParam() ? RoundedRectangle(9).fill(Material::ultraThin) : glass;
    return box.frame(150.3, 30.4)
        .padding({14.8, 20.35, 0, 0})
        .frame(FrameSpec{
            .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
        .background(LayerView(spot_).clipped())
        .background(ColorView(Color::rgb(0.3, 0.35, 0.4).opacity(0.7)));
  }

  base::Scheduler scheduler_;
  Window window_{"bar"};
  std::shared_ptr<Layer> spot_ = Layer::make();
};

TEST_P(BlurOverOneColourTest, ASpotComingBeneathOneEndRedrawsAsTheWholeDoes) {
  // While the spot is far, all beneath the box is one colour and nothing is
  // blurred; once it comes within the box's reach, the blur is put down all
  // along the box, and the box's rims far from the spot (beyond what is
  // drawn again) look as they did.
  const std::vector<std::pair<const char*, base::Point>> steps = {
      {"within its reach, past its end", {180, 30}},
      {"under its end", {166, 27}},
      {"under its rounded corner", {168, 17}},
      {"far again", {215, 30}}};
  renderWindow(window_, 2);
  for (const auto& [name, at] : steps) {
    SCOPED_TRACE(name);
    spot_->setPosition(at);
    scheduler_.advanceBy(0s);
    const Bitmap drawn = renderWindow(window_, 2);
    // Only the spot and the box's end around it are drawn again.
    EXPECT_GT(window_.backingStore().lastDamagedPixels(), 0);
    EXPECT_LT(window_.backingStore().lastDamagedPixels(), 0.5 * 240 * 60 * 4);
    BackingStore fresh;
    EXPECT_EQ(firstDifference(drawn, fresh.draw(window_, 2)), std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(GlassAndMaterial, BlurOverOneColourTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Material" : "ClearGlass";
                         });

TEST_F(BackingStoreTest, ASubtreeNoPassChangedIsNotLookedAtAgain) {
  renderWindow(window_, 2);
  const std::size_t all = window_.backingStore().lastWalkedNodes();
  ASSERT_GT(all, 0u);
  EXPECT_EQ(window_.backingStore().lastKeptNodes(), 0u);

  // A whole pass in which one tile's inputs changed: the other tiles are kept.
  badges_[3] = "7";
  host_->invalidate();
  scheduler_.advanceBy(0s);
  renderWindow(window_, 2);
  const std::size_t walked = window_.backingStore().lastWalkedNodes();
  EXPECT_GT(walked + window_.backingStore().lastKeptNodes(), all);  // the badge came
  EXPECT_LT(walked, all / 3);

  // A hover is a pass over its tile alone.
  window_.mouseMoved(tile(1));
  scheduler_.advanceBy(2s);
  renderWindow(window_, 2);
  EXPECT_LT(window_.backingStore().lastWalkedNodes(), all / 3);
}

}  // namespace
}  // namespace ui
