#include "barview/bar_pointer.h"

#include <algorithm>
#include <cmath>

#include "base/main_thread_release.h"
#include "base/main_thread.h"
#include "platform/platform.h"

namespace strandle {

namespace {

// Mouse moved and the three drags: a file dragged along the bar moves the
// glow like a plain move.
constexpr platform::EventMask kPointerEvents =
    platform::eventMask(platform::EventType::mouseMoved) |
    platform::eventMask(platform::EventType::leftMouseDragged) |
    platform::eventMask(platform::EventType::rightMouseDragged) |
    platform::eventMask(platform::EventType::otherMouseDragged);

}  // namespace

std::shared_ptr<BarPointer> BarPointer::make() {
  expectMainThread("BarPointer.init");
  std::shared_ptr<BarPointer> pointer(new BarPointer, base::MainThreadDeleter{});
  pointer->installMonitors();
  return pointer;
}

void BarPointer::installMonitors() {
  if (!platform::Platform::isInstalled()) return;
  auto& events = platform::Platform::current().events();
  const std::weak_ptr<BarPointer> weak = weak_from_this();
  // A monitor the platform refuses is skipped.
  if (auto global = events.addGlobalMonitor(kPointerEvents, [weak](const platform::Event&) {
        expectMainThread("BarPointer.globalMonitor");
        if (const auto self = weak.lock()) self->handleMove();
      }))
    monitors.push_back(std::move(global));
  if (auto local = events.addLocalMonitor(kPointerEvents, [weak](const platform::Event& e) {
        expectMainThread("BarPointer.localMonitor");
        if (const auto self = weak.lock()) self->handleMove();
        return std::optional<platform::Event>(e);
      }))
    monitors.push_back(std::move(local));
}

BarPointer::~BarPointer() {
  expectMainThread("BarPointer.deinit");
}

void BarPointer::handleMove() {
  ++pointerMoveCount();
  const base::Point p = platform::Platform::current().events().mouseLocation();
  const std::vector<base::Rect> frames = barFrames ? barFrames() : std::vector<base::Rect>{};
  // The zone reaches 40 points above each bar's top edge (y grows upward).
  const bool near = std::any_of(frames.begin(), frames.end(), [&](const base::Rect& f) {
    const base::Rect zone{f.minX(), f.minY(), f.width(), f.height() + kNearZone};
    return zone.contains(p);
  });
  if (near) {
    location.set(p);
    updateSpeed(p);
    if (onMoveNear) onMoveNear(p);
  }
  isNear.set(near);
}

void BarPointer::updateSpeed(base::Point p) {
  const double now = base::uptime().count();
  if (lastMove) {
    const double dt = std::max(0.001, now - lastMove->time);
    const double d = std::hypot(p.x - lastMove->point.x, p.y - lastMove->point.y);
    speed = (d / dt) * 0.4 + speed * 0.6;
  }
  lastMove = Move{p, now};
  updateScale(speed);

  if (settle) settle->cancel();
  settle = base::runOnMain(settleAfterRest(shared_from_this()));
}

void BarPointer::updateScale(double v) {
  // Steps of 0.05 from 1 (at rest) down to 0.45 (1500 points per second or more).
  const double n = std::round((1 - 0.55 * std::min(v / 1500, 1.0)) * 20);
  scale.set(n / 20);
}

base::Task<void> BarPointer::settleAfterRest(std::shared_ptr<BarPointer> self) {
  co_await base::sleep(kSettleDelay);
  // A later move cancelled this rest (its sleep ends early) and started its own.
  if (base::isCancelled()) co_return;
  self->speed = 0;
  self->updateScale(0);
}

}  // namespace strandle
