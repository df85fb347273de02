// The bubble's springs: seven values stepped once per frame by the panel's
// display link with semi-implicit Euler in sub-steps of at most 1/480 s. A
// late frame advances them by 1/30 s at most; a fold ends once the window's
// alpha is below 0.02; everything at rest is snapped to its target and the
// link paused, so a still bubble costs nothing per frame.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/main_thread.h"
#include "base/time.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "previews/preview_panel.h"

namespace strandle {

namespace {

// Caps the time one frame may cover, so a stall slows the motion instead of making the bubble
// leap.
constexpr double kMaxStep = 1.0 / 30;
constexpr double kSubStepsPerSecond = 480;

struct Coefficients {
  double k = 0;  // stiffness
  double c = 0;  // damping
};

// Stiffness and damping for a unit mass. A response of 0.3 with damping 1 gives omega of about
// 20.9, k of about 439 and c of about 41.9; c = 2 * omega is critical damping, which settles
// without swinging around the target.
Coefficients coefficients(double response, double damping) {
  const double omega = 2 * std::numbers::pi / response;
  return {omega * omega, 4 * std::numbers::pi * damping / response};
}

// Both tests are needed: a spring can pass its target at speed, or be slow while still far away.
// The limits are in points and points per second.
bool geometryAtRest(const PreviewPanel::Spring& s) {
  return std::abs(s.target - s.value) < 0.2 && std::abs(s.velocity) < 2;
}

// Tighter limits than for geometry, as the whole range here is only 0 to 1.
bool opacityAtRest(const PreviewPanel::Spring& s) {
  return std::abs(s.target - s.value) < 0.002 && std::abs(s.velocity) < 0.02;
}

// Goes by the tile's screen, and is read only when startLink() creates the link.
double framesPerSecond(const PreviewPanel& panel) {
  if (!platform::Platform::isInstalled()) return 60;
  auto& screens = platform::Platform::current().screens();
  for (const auto& screen : screens.screens())
    if (screen.frame.intersects(panel.anchor)) return screen.maximumFramesPerSecond;
  if (const auto main = screens.mainScreen()) return main->maximumFramesPerSecond;
  return 60;
}

}  // namespace

void PreviewPanel::startLink() {
  if (!link_) {
    link_ = std::make_unique<ui::DisplayLink>(
        framesPerSecond(*this), [weak = weakFactory_.weak()](const ui::DisplayLink& link) {
          expectMainThread("PreviewPanel.tick");
          if (PreviewPanel* panel = weak.get()) panel->step(link.targetTimestamp());
        });
  }
  if (link_->isPaused()) {
    // Restarts the clock, otherwise the first step would count the whole pause as elapsed time. A
    // running link keeps its clock.
    lastTick = base::mediaTime();
    link_->setPaused(false);
  }
}

void PreviewPanel::step(double targetTimestamp) {
  double dt = targetTimestamp - lastTick;
  lastTick = targetTimestamp;
  // A timestamp that does not advance gives dt 0, and the single sub-step then moves nothing. A
  // frame 0.1 s late is cut to 1/30 s, which makes 16 sub-steps of 1/480 s.
  dt = dt <= 0 ? 0 : std::min(dt, kMaxStep);
  const int n = std::max(1, static_cast<int>(std::ceil(dt * kSubStepsPerSecond)));
  const double h = dt / n;

  const bool folding = isFolding;
  const Coefficients geometry = coefficients(motion.response, motion.damping);
  // The slide keeps the show motion even during a fold, when the other geometry uses the quicker
  // one.
  const Coefficients slideMotion = coefficients(kShowMotion.response, kShowMotion.damping);
  const Coefficients window = coefficients(folding ? 0.14 : 0.16, 1);
  const Coefficients content = coefficients(folding ? 0.12 : 0.26, 1);

  // The order matters: the coefficients, the copy back and the rest test below all rely on five
  // geometry values followed by two opacities.
  std::array<Spring, 7> s{centerX, bottom, width, height, slide, opacity, contentOpacity};
  const std::array<Coefficients, 7> m{geometry,    geometry, geometry, geometry,
                                      slideMotion, window,   content};
  for (int i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < s.size(); ++j) {
      s[j].velocity += ((s[j].target - s[j].value) * m[j].k - m[j].c * s[j].velocity) * h;
      s[j].value += h * s[j].velocity;
    }
  }
  centerX = s[0], bottom = s[1], width = s[2], height = s[3], slide = s[4];
  opacity = s[5], contentOpacity = s[6];

  // Ends on the window's alpha alone, without waiting for the geometry to arrive. The return keeps
  // applyFrame() from touching a window just ordered out.
  if (folding && opacity.value < 0.02) {
    orderOut();
    return;
  }
  const bool atRest = std::all_of(s.begin(), s.begin() + 5, geometryAtRest) &&
                      std::all_of(s.begin() + 5, s.end(), opacityAtRest);
  if (atRest) {
    // Lands exactly on the targets; applyFrame() below still draws this last frame after the link
    // is paused.
    for (Spring* spring : {&centerX, &bottom, &width, &height, &slide, &opacity, &contentOpacity})
      *spring = {spring->target, 0, spring->target};
    if (link_) link_->setPaused(true);
  }
  applyFrame();
}

}  // namespace strandle
