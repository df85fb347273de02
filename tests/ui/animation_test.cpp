// Layer animations on the virtual clock: springs and keyframes sampled at
// fixed times, presentation values mid-flight and after a reversal,
// transaction completions, begin times with backwards fill, display links.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "base/scheduler.h"
#include "ui/animation.h"
#include "ui/display_link.h"
#include "ui/layer.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

class LayerAnimationTest : public testing::Test {
 protected:
  double translationY(const Layer& l) {
    return std::get<double>(*l.presentationValue("transform.translation.y"));
  }
  base::Scheduler scheduler_;
  std::shared_ptr<Layer> layer_ = Layer::make();
};

TEST(SpringTest, MatchesTheClosedForms) {
  // Critically damped, response 1 s: 1 - (1 + wt) e^-wt with w = 2 pi.
  const Spring critical = Spring::response(1, 1);
  for (double t : {0.1, 0.25, 0.5}) {
    const double w = 2 * std::numbers::pi * t;
    EXPECT_NEAR(critical.value(t), 1 - (1 + w) * std::exp(-w), 1e-9) << t;
  }
  // Damping fraction 0.5: the first peak overshoots by exp(-zeta pi / sqrt(1 - zeta^2)).
  const Spring bouncy = Spring::response(0.5, 0.5);
  const double peak = std::numbers::pi / (4 * std::numbers::pi * std::sqrt(0.75));
  EXPECT_NEAR(bouncy.value(peak), 1 + std::exp(-0.5 * std::numbers::pi / std::sqrt(0.75)), 1e-9);
  // Springs by duration and bounce: no bounce is critical damping.
  EXPECT_NEAR(Spring::duration(0.5, 0).dampingRatio(), 1, 1e-12);
  EXPECT_NEAR(Spring::duration(0.5, 0.3).dampingRatio(), 0.7, 1e-12);
  EXPECT_GT(critical.settlingDuration(), 1.0);
  EXPECT_LT(critical.settlingDuration(), 2.0);
}

TEST(TimingFunctionTest, StandardCurves) {
  EXPECT_DOUBLE_EQ(TimingFunction::linear()(0.3), 0.3);
  EXPECT_NEAR(TimingFunction::easeInEaseOut()(0.5), 0.5, 1e-6);
  EXPECT_LT(TimingFunction::easeIn()(0.3), 0.3);
  EXPECT_GT(TimingFunction::easeOut()(0.3), 0.3);
  EXPECT_EQ(TimingFunction(0.2, 0.8, 0.3, 1.0)(1.0), 1.0);
}

TEST_F(LayerAnimationTest, SpringSampledAtFixedTimes) {
  const Spring spring = Spring::response(0.35, 0.8);
  layer_->setValue("transform.translation.y", 0.0);
  layer_->add(SpringAnimation("transform.translation.y", -10.0, 0.0, spring), "move");
  EXPECT_DOUBLE_EQ(translationY(*layer_), -10);
  for (double t : {0.05, 0.1, 0.2}) {
    scheduler_.advanceTo(base::Instant{base::Seconds(1000 + t)});
    EXPECT_NEAR(translationY(*layer_), -10 + 10 * spring.value(t), 1e-9) << t;
  }
  scheduler_.advanceBy(base::Seconds(spring.settlingDuration()));
  EXPECT_EQ(layer_->animation("move"), nullptr);
  EXPECT_DOUBLE_EQ(translationY(*layer_), 0);
}

TEST_F(LayerAnimationTest, KeyframesSampledAtFixedTimes) {
  layer_->add(KeyframeAnimation("opacity", {0.0, 1.0, 0.5}, 1.0, {0, 0.25, 1}), "fade");
  const std::pair<double, double> samples[] = {{0.125, 0.5}, {0.25, 1.0}, {0.625, 0.75}};
  for (auto [t, expected] : samples) {
    scheduler_.advanceTo(base::Instant{base::Seconds(1000 + t)});
    EXPECT_NEAR(std::get<double>(*layer_->presentationValue("opacity")), expected, 1e-9) << t;
  }
}

TEST_F(LayerAnimationTest, QuadraticPathPassesItsMidpoint) {
  layer_->add(QuadraticPathAnimation({0, 0}, {50, 100}, {100, 0}, 1.0), "position");
  scheduler_.advanceBy(0.5s);
  const auto p = std::get<base::Point>(*layer_->presentationValue("position"));
  EXPECT_NEAR(p.x, 50, 1e-6);
  EXPECT_NEAR(p.y, 50, 1e-6);
}

TEST_F(LayerAnimationTest, PresentationMidSlideAndAfterAReversal) {
  const TimingFunction hide(0.5, 0.0, 0.9, 0.4), show(0.2, 0.8, 0.3, 1.0);
  const Transform hidden = Transform::translation(0, -72);
  layer_->setTransform(hidden);
  layer_->add(BasicAnimation("transform", Transform(), hidden, 0.22, hide), "slide");
  scheduler_.advanceBy(0.11s);
  const double mid = -72 * hide(0.5);
  EXPECT_NEAR(layer_->presentation().transform.translateY, mid, 1e-9);
  EXPECT_EQ(layer_->transform(), hidden);  // the model is already at the target

  // Turned around from where it is drawn: no jump.
  const Transform from = layer_->presentation().transform;
  layer_->removeAllAnimations();
  layer_->setTransform(Transform());
  layer_->add(BasicAnimation("transform", from, Transform(), 0.22, show), "slide");
  EXPECT_NEAR(layer_->presentation().transform.translateY, mid, 1e-9);
  scheduler_.advanceBy(0.11s);
  EXPECT_NEAR(layer_->presentation().transform.translateY, mid * (1 - show(0.5)), 1e-9);
  scheduler_.advanceBy(0.11s);
  EXPECT_DOUBLE_EQ(layer_->presentation().transform.translateY, 0);
}

TEST_F(LayerAnimationTest, TransactionCompletesAfterItsLastAnimation) {
  int completions = 0;
  {
    Transaction tx;
    tx.setDisableActions(true);
    tx.setCompletionBlock([&] { ++completions; });
    layer_->add(BasicAnimation("opacity", 0.0, 1.0, 0.2), "fade");
    {
      Transaction inner;  // nested animations count for the outer transaction too
      layer_->add(BasicAnimation("position.x", 0.0, 10.0, 0.5), "move");
    }
  }
  scheduler_.advanceBy(0.3s);
  EXPECT_EQ(completions, 0);
  scheduler_.advanceBy(0.2s);
  EXPECT_EQ(completions, 1);
  scheduler_.advanceBy(1s);
  EXPECT_EQ(completions, 1);
}

TEST_F(LayerAnimationTest, RemovedAnimationsStillCompleteTheirTransaction) {
  bool done = false, finished = true;
  {
    Transaction tx;
    tx.setCompletionBlock([&] { done = true; });
    LayerAnimation a = BasicAnimation("opacity", 0.0, 1.0, 5);
    a.onStop = [&](bool f) { finished = f; };
    layer_->add(a, "fade");
  }
  scheduler_.advanceBy(1s);
  EXPECT_FALSE(done);
  layer_->removeAnimation("fade");
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(done);
  EXPECT_FALSE(finished);
}

// A completion may hold the layer it animates: the transaction lets it go
// once it has run, once its animation was removed or replaced, and once it
// can no longer run because the scheduler went before the animation ended.
TEST(TransactionCompletionTest, ACompletionThatHoldsItsLayerIsLetGo) {
  enum class End { finishes, removed, replaced, schedulerGoes };
  for (const End end : {End::finishes, End::removed, End::replaced, End::schedulerGoes}) {
    SCOPED_TRACE(static_cast<int>(end));
    std::weak_ptr<Layer> weak;
    bool ran = false;
    {
      base::Scheduler scheduler;
      auto layer = Layer::make();
      weak = layer;
      {
        Transaction tx;
        tx.setCompletionBlock([layer, &ran] { ran = true; });
        layer->add(BasicAnimation("opacity", 1.0, 0.0, 1.0), "fade");
      }
      scheduler.advanceBy(0.5s);
      if (end == End::removed) layer->removeAnimation("fade");
      if (end == End::replaced) layer->add(BasicAnimation("opacity", 0.5, 0.0, 1.0), "fade");
      layer.reset();
      if (end != End::schedulerGoes) {
        scheduler.advanceBy(end == End::finishes ? 0.5s : 0s);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(weak.expired());
      }
    }
    EXPECT_EQ(ran, end != End::schedulerGoes);
    EXPECT_TRUE(weak.expired());
  }
}

TEST_F(LayerAnimationTest, TransactionWithoutAnimationsCompletesAfterTheTurn) {
  bool done = false;
  {
    Transaction tx;
    tx.setCompletionBlock([&] { done = true; });
  }
  EXPECT_FALSE(done);
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(done);
}

TEST_F(LayerAnimationTest, BeginTimeWithBackwardsFillHoldsTheStart) {
  layer_->setOpacity(1);
  LayerAnimation fade = BasicAnimation("opacity", 0.0, 1.0, 0.22, TimingFunction::easeOut());
  fade.beginTime = base::mediaTime() + 0.09;
  fade.fillMode = FillMode::backwards;
  layer_->add(fade, "fade");
  scheduler_.advanceBy(0.08s);
  EXPECT_DOUBLE_EQ(layer_->presentation().opacity, 0);
  scheduler_.advanceBy(0.12s);
  EXPECT_NEAR(layer_->presentation().opacity, TimingFunction::easeOut()(0.11 / 0.22), 1e-9);
  scheduler_.advanceBy(0.2s);
  EXPECT_DOUBLE_EQ(layer_->presentation().opacity, 1);
}

TEST_F(LayerAnimationTest, BlurRadiusReachableByKeyPath) {
  layer_->setFilters({blurFilter(0)});
  layer_->add(BasicAnimation("filters.blur.inputRadius", 0.0, 8.0, 0.48), "focus");
  scheduler_.advanceBy(0.24s);
  EXPECT_NEAR(std::get<double>(*layer_->presentationValue("filters.blur.inputRadius")), 4, 1e-9);
  EXPECT_FALSE(layer_->setValue("filters.missing.inputRadius", 1.0));
}

// Each filter type names its radius input: a backdrop blur's is not reached
// by a Gaussian blur's key, nor the other way round.
TEST_F(LayerAnimationTest, AFiltersRadiusGoesByTheInputKeyOfItsType) {
  layer_->setFilters({blurFilter(2), Filter{"glassBackground", "backdropBlur", 10}});
  struct Case {
    const char* keyPath;
    std::optional<double> radius;
  };
  for (const Case& c :
       {Case{"filters.blur.inputRadius", 2.0}, Case{"filters.blur.inputBlurRadius", std::nullopt},
        Case{"filters.glassBackground.inputBlurRadius", 10.0},
        Case{"filters.glassBackground.inputRadius", std::nullopt}}) {
    SCOPED_TRACE(c.keyPath);
    const auto read = layer_->value(c.keyPath);
    EXPECT_EQ(read, c.radius ? std::optional<AnimValue>(*c.radius) : std::nullopt);
    EXPECT_EQ(layer_->setValue(c.keyPath, 7.0), c.radius.has_value());
  }
  EXPECT_EQ(layer_->filters()[0].inputRadius, 7);
  EXPECT_EQ(layer_->filters()[1].inputRadius, 7);
}

// A layer keeps a value under a key of one's own, as a Mac layer does; a
// property's key is never taken for one, nor is a path into what is not there.
TEST_F(LayerAnimationTest, ALayerKeepsValuesUnderKeysOfItsCallersOwn) {
  const std::uint64_t drawn = layer_->revision();
  EXPECT_FALSE(layer_->value("ownRadius"));
  EXPECT_TRUE(layer_->setValue("ownRadius", 12.0));
  EXPECT_EQ(layer_->value("ownRadius"), AnimValue(12.0));
  EXPECT_EQ(layer_->presentationValue("ownRadius"), AnimValue(12.0));
  EXPECT_TRUE(layer_->setValue("ownRadius", base::Point{1, 2}));
  EXPECT_EQ(layer_->value("ownRadius"), AnimValue(base::Point{1, 2}));
  EXPECT_EQ(layer_->revision(), drawn) << "nothing drawn changed";
  // A property's key with a value of the wrong type, and a hidden flag given
  // as a number: refused, not kept.
  EXPECT_FALSE(layer_->setValue("opacity", base::Point{1, 2}));
  EXPECT_EQ(layer_->value("opacity"), AnimValue(1.0));
  EXPECT_FALSE(layer_->setValue("hidden", 1.0));
  EXPECT_FALSE(layer_->value("hidden"));
  EXPECT_FALSE(layer_->setValue("own.radius", 1.0));
  EXPECT_FALSE(layer_->value("own.radius"));
}

TEST_F(LayerAnimationTest, DisplayLinkFiresOnFrameBoundaries) {
  std::vector<double> stamps;
  DisplayLink link(120, [&](const DisplayLink& l) { stamps.push_back(l.timestamp()); });
  scheduler_.advanceBy(0.1s);
  EXPECT_EQ(stamps.size(), 12u);
  for (std::size_t i = 1; i < stamps.size(); ++i)
    EXPECT_NEAR(stamps[i] - stamps[i - 1], 1.0 / 120, 1e-9);
  link.setPaused(true);
  scheduler_.advanceBy(0.1s);
  EXPECT_EQ(stamps.size(), 12u);
  link.setPaused(false);
  link.invalidate();
  scheduler_.advanceBy(0.1s);
  EXPECT_EQ(stamps.size(), 12u);
}

TEST(KeyframeTrackTest, PopAndHopOfATile) {
  const KeyframeTrack pop{
      {CubicKeyframe(1.4, 0.12), SpringKeyframe(1.0, 0.4, Spring::duration(0.5, 0.3))}};
  EXPECT_DOUBLE_EQ(pop.duration(), 0.52);
  EXPECT_DOUBLE_EQ(pop.value(1, 0), 1);
  EXPECT_NEAR(pop.value(1, 0.06), 1.2, 1e-9);  // half way up the symmetric cubic
  EXPECT_NEAR(pop.value(1, 0.12), 1.4, 1e-9);
  EXPECT_LT(pop.value(1, 0.4), 1.4);
  EXPECT_DOUBLE_EQ(pop.value(1, 0.6), 1);  // rests at the animator's value after the track
  const KeyframeTrack hop{{LinearKeyframe(1, 0.3, TimingFunction::easeInEaseOut()),
                           LinearKeyframe(0, 0.3, TimingFunction::easeInEaseOut())}};
  EXPECT_NEAR(hop.value(0, 0.15), 0.5, 1e-6);
  EXPECT_NEAR(hop.value(0, 0.3), 1, 1e-9);
  EXPECT_NEAR(hop.value(0, 0.45), 0.5, 1e-6);
}

TEST(AnimationTest, DeclarativeCurvesAndSprings) {
  const Animation ease = Animation::easeOut(0.1).delay(0.05);
  EXPECT_DOUBLE_EQ(ease.duration(), 0.15);
  EXPECT_DOUBLE_EQ(ease.progress(0.05), 0);
  EXPECT_DOUBLE_EQ(ease.progress(0.15), 1);
  const Animation spring = Animation::spring(0.2, 0.7);
  EXPECT_TRUE(spring.isSpring());
  EXPECT_NEAR(spring.progress(0.05), Spring::response(0.2, 0.7).value(0.05), 1e-12);
  EXPECT_FALSE(currentAnimation());
  withAnimation(ease, [&] { EXPECT_EQ(currentAnimation(), ease); });
  EXPECT_FALSE(currentAnimation());
}

}  // namespace
}  // namespace ui
