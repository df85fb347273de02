// In-place window effects while a file is dragged over the bar: pictures of
// an app's windows appear exactly over its windows and rise (96 % to full
// size while fading in), hold still, or sink away, and are then removed.
// The pictures never leave their windows' places; they come only from the
// picture cache, so every effect starts within the call.

#include <algorithm>
#include <tuple>

#include "base/main_thread.h"
#include "flights/window_animator.h"
#include "system/thumbnail_service.h"

namespace strandle {

namespace {

// Rising pictures lie over held ones on the same panel.
constexpr double kRisingZ = 2.0;
constexpr double kHoldingZ = 1.0;
constexpr double kRiseFrom = 0.96;
constexpr double kRise = 0.18;
constexpr double kSink = 0.12;
constexpr double kPulseScale = 0.97;
constexpr double kPulse = 0.18;

// The rectangle scaled by `k` around its centre.
base::Rect scaled(base::Rect r, double k) {
  // At k = 0.96 a 1000 by 500 rectangle is inset by 20 and 10 on each side, to 960 by 480.
  return r.insetBy(r.width() * (1 - k) / 2, r.height() * (1 - k) / 2);
}

}  // namespace

std::function<void()> WindowAnimator::endsEffect(const std::shared_ptr<InPlace>& effect,
                                                 std::int32_t pid) {
  // The effect is shared with the completion: an entry that the model has
  // dropped is still torn down, its pictures taken off the screen.
  return [weak = weak_.weak(), effect, pid] {
    if (WindowAnimator* self = weak.get()) self->tearDown(effect, pid);
  };
}

void WindowAnimator::setZPosition(const InPlace& effect, double z) {
  ui::Transaction tx;
  tx.setDisableActions(true);
  for (const auto& part : effect.parts) part.layer->setZPosition(z);
}

// Starts a new leg: raising the counter makes the completions of earlier legs do nothing. The
// completion runs once, after the last part's transaction, and not at all if the effect has no
// parts or if a later leg, hold or teardown has raised the counter.
void WindowAnimator::animateInPlace(const std::shared_ptr<InPlace>& effect, double scale,
                                    double opacity, double duration, ui::TimingFunction timing,
                                    std::function<void()> completion) {
  expectMainThread("WindowAnimator.animateInPlace");
  const int leg = ++effect->leg;
  if (effect->parts.empty()) return;
  auto pending = std::make_shared<std::size_t>(effect->parts.size());
  auto done = std::make_shared<std::function<void()>>(std::move(completion));
  for (const InPlace::Part& part : effect->parts) {
    ui::Transaction tx;
    // movePicture starts from the layer's set values, so a picture still moving is first frozen
    // where it is shown; otherwise a reversal would jump.
    freeze({part.layer});
    const base::Point origin = part.overlay->frame().origin;
    // The scale applies to the window's full frame, not to the current size, so repeated legs do
    // not add up. The offset gives panel coordinates: on a panel with origin x 1440, a screen x of
    // 1500 becomes 60.
    const base::Rect target = scaled(part.frame, scale).offsetBy(-origin.x, -origin.y);
    // The effect is shared with the completion, which compares its leg.
    tx.setCompletionBlock([pending, done, effect, leg] {
      if (--*pending == 0 && effect->leg == leg && *done) (*done)();
    });
    ui::Layer& layer = *part.layer;
    OverlayWindow::movePicture(layer, target, opacity, duration, timing);
  }
}

bool WindowAnimator::riseInPlace(std::int32_t pid, const std::vector<AppWindow>& windows) {
  expectMainThread("WindowAnimator.riseInPlace");
  std::shared_ptr<InPlace> effect;
  if (const auto it = inPlace.find(pid); it != inPlace.end()) {
    // An effect that is held or sinking is turned round with the pictures it has; the windows
    // passed in are then not read, and the new leg cancels the sink's teardown.
    effect = it->second;
  } else {
    auto made = std::make_shared<InPlace>();
    for (const AppWindow& w : windows) {
      if (w.isMinimized) continue;
      const auto image = freshPicture(w.id, kRiseAge);
      if (!image) continue;
      const base::Rect rect = screenFrame(w.frame);
      OverlayWindow& panel = overlay(rect);
      // The picture starts at 96 % and clear, but the part keeps the full rectangle, which the
      // rise aims at. The overlays map holds its panels by unique_ptr, so the address stays valid
      // as the map grows.
      made->parts.push_back(
          {&panel, panel.addPicture(thumbnails_->drawable(*image), scaled(rect, kRiseFrom), 0),
           rect});
    }
    if (made->parts.empty()) return false;
    inPlace[pid] = made;
    effect = made;
  }
  effect->state = InPlace::State::rising;
  setZPosition(*effect, kRisingZ);
  animateInPlace(effect, 1.0, 1.0, kRise, ui::TimingFunction::easeOut());
  return true;
}

void WindowAnimator::holdInPlace(std::int32_t pid) {
  expectMainThread("WindowAnimator.holdInPlace");
  if (const auto it = inPlace.find(pid); it != inPlace.end()) {
    const std::shared_ptr<InPlace> effect = it->second;
    // Keeps a running sink from tearing the effect down; caught halfway, the pictures stay at the
    // size and opacity they show.
    ++effect->leg;
    effect->state = InPlace::State::holding;
    std::vector<std::shared_ptr<ui::Layer>> layers;
    for (const auto& part : effect->parts) layers.push_back(part.layer);
    freeze(layers);
    setZPosition(*effect, kHoldingZ);
    return;
  }
  // The cached list serves whatever its age, and the app is not asked for its windows here.
  const auto list = windowLists.find(pid);
  if (list == windowLists.end()) return;
  auto effect = std::make_shared<InPlace>();
  for (const AppWindow& w : list->second.windows) {
    if (w.isMinimized) continue;
    const auto image = freshPicture(w.id, kHoldAge);
    if (!image) continue;
    const base::Rect rect = screenFrame(w.frame);
    OverlayWindow& panel = overlay(rect);
    effect->parts.push_back(
        {&panel, panel.addPicture(thumbnails_->drawable(*image), rect, 1.0), rect});
  }
  if (effect->parts.empty()) return;
  effect->state = InPlace::State::holding;
  inPlace[pid] = effect;
  setZPosition(*effect, kHoldingZ);
}

void WindowAnimator::sinkInPlace(std::int32_t pid) {
  expectMainThread("WindowAnimator.sinkInPlace");
  const auto it = inPlace.find(pid);
  if (it == inPlace.end()) return;
  const std::shared_ptr<InPlace> effect = it->second;
  effect->state = InPlace::State::sinking;
  // The entry stays in the map while it sinks, so that a new rise can take it over.
  animateInPlace(effect, 1.0, 0, kSink, ui::TimingFunction::easeIn(), endsEffect(effect, pid));
}

void WindowAnimator::sinkAllInPlace() {
  expectMainThread("WindowAnimator.sinkAllInPlace");
  bool held = false;
  const auto effects = inPlace;  // a teardown may change the map
  for (const auto& [pid, effect] : effects) {
    if (effect->state != InPlace::State::holding) continue;
    held = true;
    effect->state = InPlace::State::sinking;
    animateInPlace(effect, kPulseScale, 0, kPulse, ui::TimingFunction::easeIn(),
                   endsEffect(effect, pid));
  }
  std::vector<Noted> rising;
  // Pictures that have finished their rise are still in the rising state. The leg noted here tells
  // sinkRisingLater whether the effect has been used again since.
  for (const auto& [pid, effect] : effects)
    if (effect->state == InPlace::State::rising) rising.push_back({pid, effect, effect->leg});
  if (!rising.empty()) base::runOnMain(sinkRisingLater(weak_.weak(), std::move(rising), held));
}

base::Task<void> WindowAnimator::sinkRisingLater(base::WeakPtr<WindowAnimator> weak,
                                                 std::vector<Noted> rising, bool waits) {
  // Gives the held pictures the time of their pulse to go first; with none held, the rising ones
  // sink without this wait.
  if (waits) co_await base::sleep(base::Seconds(kPulse));
  WindowAnimator* self = weak.get();
  if (!self) co_return;
  for (const Noted& noted : rising) {
    if (noted.effect->leg != noted.leg) continue;
    noted.effect->state = InPlace::State::sinking;
    self->animateInPlace(noted.effect, 1.0, 0, kSink, ui::TimingFunction::easeIn(),
                         self->endsEffect(noted.effect, noted.pid));
  }
}

void WindowAnimator::clearInPlace() {
  expectMainThread("WindowAnimator.clearInPlace");
  const auto effects = inPlace;
  for (const auto& [pid, effect] : effects) tearDown(effect, pid);
}

void WindowAnimator::tearDown(const std::shared_ptr<InPlace>& effect, std::int32_t pid) {
  // Raised first, so that a completion still to come finds another leg and does nothing.
  ++effect->leg;
  for (const auto& part : effect->parts) part.overlay->removePictures({part.layer});
  // A newer effect for the same app keeps its entry. The erase comes last because the effect
  // passed in may be a reference to the map's own pointer, as in forget.
  if (const auto it = inPlace.find(pid); it != inPlace.end() && it->second == effect)
    inPlace.erase(it);
}

}  // namespace strandle
