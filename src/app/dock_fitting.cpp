#include "app/dock_fitting.h"

#include <algorithm>
#include <cmath>

#include "dock/dock_geometry.h"
#include "dock/dock_profile.h"

namespace strandle {

using namespace std::chrono_literals;

DockFit::DockFit(double target) : target_(target), first_(std::floor(target - 20)), size_(first_) {}

DockFit::Step DockFit::next(std::optional<double> strip) {
  if (!strip) return {std::nullopt, true, size_};
  const double d = target_ - *strip;
  // At most 2 pt lower than the target and not taller: the Dock fits.
  if (d >= 0 && d < 2) return {std::nullopt, true, size_};
  // Asked to grow, it did not move: put the first estimate back.
  if (d > 0 && !firstPass_ && std::abs(*strip - lastStrip_) < 1) return {first_, true, first_};
  double correction = d > 0 ? std::floor(d) : std::ceil(d);
  if (correction == 0) correction = -1;
  const double next = std::min(std::max(size_ + correction, 1.0), 128.0);
  // After four corrections the fifth value is only reported; the Dock keeps the fourth.
  if (nudges_ == 4) return {std::nullopt, true, next};
  ++nudges_;
  lastStrip_ = *strip;
  firstPass_ = false;
  size_ = next;
  return {next, false, next};
}

namespace {

std::optional<double> tallestStrip() {
  std::optional<double> tallest;
  for (const DockBand& band : DockGeometry::bands())
    tallest = std::max(tallest.value_or(band.frame.height()), band.frame.height());
  return tallest;
}

// Sets the Dock's tile size unless the fitting has been cancelled. A
// cancelled fitting may still run (a task started and cancelled in the same
// turn runs its first step later): once the Dock has been given back, a
// write would shrink the user's Dock for good.
bool setUnlessCancelled(double pixels) {
  if (base::isCancelled()) return false;
  DockProfile::setTileSize(dockTileScale(pixels));
  return true;
}

}  // namespace

base::Task<float> fitDockTiles(double target) {
  DockFit fit(target);
  if (!setUnlessCancelled(fit.size())) co_return dockTileScale(fit.size());
  for (;;) {
    co_await base::sleep(0.7s);
    if (base::isCancelled()) co_return dockTileScale(fit.size());
    const DockFit::Step step = fit.next(tallestStrip());
    if (step.apply && !setUnlessCancelled(*step.apply)) co_return dockTileScale(fit.size());
    if (step.done) co_return dockTileScale(step.result);
  }
}

}  // namespace strandle
