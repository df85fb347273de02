/*
 * Plays a card's rise and fall on its layer. prepare() puts the card at its hidden start, and
 * animate() sets the final values at once and lays animations over them that run from the old look
 * to the new. A later animate() reads what is drawn at that moment and goes on from there.
 * `flight` numbers the calls, so that the end of an overtaken animation changes nothing.
 */
#include "previews/card_view.h"

#include <numbers>
#include <string>
#include <utility>
#include <variant>

#include "base/main_thread.h"
#include "flights/blur_filter.h"
#include "previews/card_content.h"
#include "previews/card_grid.h"
#include "previews/window_card.h"
#include "ui/layer.h"

namespace strandle {

namespace {

constexpr const char* kTranslationY = "transform.translation.y";
constexpr const char* kBlurRadius = "filters.blur.inputRadius";

// A number at `keyPath`, or `fallback` when there is none.
double numberAt(const ui::LayerState& state, const char* keyPath, double fallback) {
  const auto value = state.value(keyPath);
  if (!value) return fallback;
  const double* number = std::get_if<double>(&*value);
  return number ? *number : fallback;
}

// A spring of mass 1 by response and damping ratio.
ui::Spring spring(double response, double ratio, double velocity) {
  // With mass 1 the stiffness is omega squared and the damping twice the ratio times omega:
  // response 0.5 and ratio 1 give about 158 and 25.1.
  const double omega = 2 * std::numbers::pi / response;
  return {1, omega * omega, 4 * std::numbers::pi * ratio / response, velocity};
}

}  // namespace

CardView::CardView(PreviewController* controller)
    : ui::NativeView({0, 0, CardGrid::kCardWidth, CardGrid::kCardHeight}),
      content_(std::make_shared<CardContent>()),
      hosting_(
          std::make_shared<ui::FirstClickHostingView>(WindowCard{content_, controller}.body())) {
  hosting_->setFrame(bounds());
  hosting_->setAutoresizingMask(ui::Autoresizing::widthSizable | ui::Autoresizing::heightSizable);
  addSubview(hosting_);
  setAlphaValue(0);
  setHidden(true);
}

CardView::~CardView() = default;

ui::NativeView* CardView::hitTest(base::Point pointInSuperview) {
  // Set as a turn begins, not as it ends: a rising card takes clicks through its delay, a falling
  // one takes none.
  if (!isUp) return nullptr;
  return ui::NativeView::hitTest(pointInSuperview);
}

void CardView::prepare(base::Point origin) {
  expectMainThread("CardView.prepare");
  // Without this the changes below could animate by themselves and the card would be seen sliding
  // to its new place.
  ui::Transaction tx;
  tx.setDisableActions(true);
  layer()->removeAllAnimations();
  layer()->setFilters({});
  setFrameOrigin(origin);
  setAlphaValue(0);
  layer()->setValue(kTranslationY, kStartOffset);
  setHidden(false);
}

void CardView::animate(bool up, bool fresh, double delay) {
  expectMainThread("CardView.animate");
  const std::shared_ptr<ui::Layer>& layer = this->layer();
  if (!layer) return;
  isUp = up;
  const std::int64_t current = ++flight;

  double fromOpacity = 0, fromY = kStartOffset, fromBlur = 0;
  // A fresh card starts from the values prepare() gave it, which the defaults above repeat; any
  // other starts from what is drawn.
  if (!fresh) {
    const ui::LayerState shown = layer->presentation();
    fromOpacity = shown.opacity;
    fromY = numberAt(shown, kTranslationY, 0);
    fromBlur = numberAt(shown, kBlurRadius, 0);
  }
  const double toOpacity = up ? 1 : 0;
  const double toY = up ? 0 : kDropOffset;
  const double toBlur = up ? 0 : kDropBlur;

  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    setAlphaValue(toOpacity);
    layer->setValue(kTranslationY, toY);
    // The blur animation addresses a filter on the layer by name, so one must be there even when
    // the blur ends at 0, as when a falling card is caught.
    const std::optional<ui::Filter> blur =
        fromBlur > 0 || toBlur > 0 ? blurFilter(toBlur) : std::nullopt;
    layer->setFilters(blur ? std::vector<ui::Filter>{*blur} : std::vector<ui::Filter>{});
  }

  const double begin = ui::currentMediaTime() + delay;
  const double fadeDuration = up ? kRiseDuration : kDropDuration;
  ui::LayerAnimation fade =
      ui::BasicAnimation("opacity", fromOpacity, toOpacity, fadeDuration,
                         up ? ui::TimingFunction::easeOut() : ui::TimingFunction::easeIn());
  // The layer already holds the final values; filling backwards shows the start value until the
  // delay is over, where the card would otherwise flash in its end state.
  fade.beginTime = begin;
  fade.fillMode = ui::FillMode::backwards;
  layer->add(std::move(fade), "fade");

  ui::LayerAnimation move = ui::SpringAnimation(kTranslationY, fromY, toY,
                                                up ? spring(0.35, 0.8, 0) : spring(0.5, 1.0, 8));
  move.beginTime = begin;
  move.fillMode = ui::FillMode::backwards;
  layer->add(std::move(move), "move");

  if (layer->filters().empty()) return;
  // The completion is set before the animation is added, so that it waits for that animation.
  ui::Transaction tx;
  // Only the last animation's end may take the blur away, and only from a raised card.
  tx.setCompletionBlock([weak = weakFactory_.weak(), current, layer] {
    expectMainThread("CardView.focusDone");
    const CardView* card = weak.get();
    if (!card || card->flight != current || !card->isUp) return;
    layer->setFilters({});
  });
  ui::LayerAnimation focus = ui::BasicAnimation(kBlurRadius, fromBlur, toBlur, fadeDuration,
                                                ui::TimingFunction::easeOut());
  focus.beginTime = begin;
  focus.fillMode = ui::FillMode::backwards;
  layer->add(std::move(focus), "focus");
}

}  // namespace strandle
