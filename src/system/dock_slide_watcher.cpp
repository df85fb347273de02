/*
 * Polls the frame of the Dock's tile list on a serial queue and turns the differences between two
 * readings into slide callbacks and log entries. Each tick polls first and then picks the polling
 * rate from the move time that the poll left behind, so that order matters. The list element, last
 * frame, last move and resting position are shared between these steps without a lock and belong
 * on that queue. A failed reading drops the element, and the next tick looks it up afresh.
 */
#include "system/dock_slide_watcher.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/time.h"
#include "platform/dock.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "platform/workspace.h"
#include "system/ax_read.h"
#include "system/space_switch_log.h"
#include "system/switch_clock.h"

namespace strandle {

namespace {

double uptimeNow() {
  return base::uptime().count();
}

// Whether the switch clock's timeline is open now, without moving its end.
bool timelineOpen() {
  const auto timeline = SwitchClock::shared().timeline();
  return timeline && timeline->end > uptimeNow();
}

}  // namespace

DockSlideWatcher::DockSlideWatcher() : queue_(kQueueLabel, base::QoS::userInitiated) {}

DockSlideWatcher::~DockSlideWatcher() {
  if (timer_) timer_->cancel();
}

void DockSlideWatcher::start() {
  queue_.async([weak = weakFactory_.weak()] {
    if (DockSlideWatcher* w = weak.get()) w->startTimer();
  });
}

void DockSlideWatcher::startTimer() {
  // A second call to start ends here, so the watcher never has two timers.
  if (timer_) return;
  timer_ = std::make_unique<base::DispatchSourceTimer>(queue_);
  // The handler does not keep the watcher alive.
  timer_->setEventHandler([weak = weakFactory_.weak()] {
    if (DockSlideWatcher* w = weak.get()) w->tick();
  });
  timer_->schedule(base::Seconds(0), base::Seconds(kSlowInterval), base::Seconds(kSlowLeeway));
  timer_->resume();
}

void DockSlideWatcher::tick() {
  const double now = uptimeNow();
  poll(now);
  const bool open = timelineOpen();
  const bool fast = open || now - lastMove_ < kFastFor;
  // The timer is rescheduled only when the rate flips. Doing so on each tick would restart its
  // countdown every time.
  if (fast == isFast_) return;
  isFast_ = fast;
  if (timer_) {
    const double interval = fast ? kFastInterval : kSlowInterval;
    timer_->schedule(base::Seconds(interval), base::Seconds(interval),
                     base::Seconds(fast ? kFastLeeway : kSlowLeeway));
  }
  if (open && frame_) SpaceSwitchLog::note("dock", describe(*frame_), SwitchClock::Kind::within);
}

void DockSlideWatcher::poll(double now) {
  if (!list_) {
    list_ = findDockList();
    // A newly found list has no earlier reading to compare with. Clearing the frame keeps the
    // first poll after a lookup from counting as a move.
    frame_.reset();
    if (!list_) return;
  }
  const auto value = axValueAttribute(platform::ax::kFrame, *list_);
  const auto rect = value ? value->rect() : std::nullopt;
  if (!rect) {
    // Looked up again on the next tick.
    list_.reset();
    return;
  }
  const std::optional<base::Rect> old = frame_;
  frame_ = *rect;
  if (!old) return;

  const base::Rect& now_ = *rect;
  const double dx = std::abs(now_.minX() - old->minX());
  const double dy = std::abs(now_.minY() - old->minY());
  const double dh = std::abs(now_.height() - old->height());
  // Tested before the vertical move, so a change of layout that also shifts the top edge is logged
  // but not reported as a slide. It leaves lastMove_ alone and so does not start the fast rate.
  if (dx >= kMinMove || dh >= kMinMove) {
    SpaceSwitchLog::note("dock", describe(now_), SwitchClock::Kind::extend);
    return;
  }
  if (dy >= kMinMove) {
    const bool down = now_.minY() > old->minY();
    // After a downward move at 10.00 s, another one at 10.05 s continues the slide. An upward move
    // at 10.05 s starts a new slide because the direction changed, and a downward one at 10.20 s
    // does because the 0.20 s pause exceeds 0.15 s.
    const bool starts = now - lastMove_ > kSlideGap || !lastDown_ || down != *lastDown_;
    if (starts) {
      if (const auto d = display(now_)) {
        if (SlideCallback callback = onSlide) {
          // The block holds a copy of the callback and no pointer to the watcher, so it does not
          // depend on the watcher's lifetime.
          base::DispatchQueue::main().async([callback, down, d = *d] { callback(down, d); });
        }
      }
    }
    lastDown_ = down;
    lastMove_ = now;
    SpaceSwitchLog::note("dock", describe(now_),
                         timelineOpen() ? SwitchClock::Kind::extend : SwitchClock::Kind::open);
    return;
  }
  // The top edge becomes the resting position only after more than 0.3 s without a vertical move,
  // so a short pause within a slide is not taken for rest.
  if (now - lastMove_ <= kFastFor) return;
  if (rest_ && *rest_ == now_.minY()) return;
  // A list that hangs below its display is not at rest.
  if (bottom(now_) < now_.maxY()) return;
  rest_ = now_.minY();
}

std::optional<platform::AXElement> DockSlideWatcher::findDockList() const {
  auto& mac = platform::Platform::current();
  if (!mac.accessibility().isProcessTrusted()) return std::nullopt;
  std::optional<std::int32_t> pid;
  for (const auto& app : mac.workspace().runningApplications()) {
    if (app && app->bundleIdentifier() == platform::dock::kBundleIdentifier) {
      pid = app->processIdentifier();
      break;
    }
  }
  if (!pid) return std::nullopt;
  const platform::AXElement dock = mac.accessibility().createApplication(*pid);
  mac.accessibility().setMessagingTimeout(dock, kDockTimeout);
  const auto children = axElementsAttribute(platform::ax::kChildren, dock);
  if (!children) return std::nullopt;
  for (const auto& child : *children)
    if (axStringAttribute(platform::ax::kRole, child) == platform::ax::kListRole) return child;
  return std::nullopt;
}

std::optional<std::uint32_t> DockSlideWatcher::display(const base::Rect& frame) const {
  // One point above the list's top edge.
  const base::Point probe{frame.midX(), frame.minY() - 1};
  const auto displays = platform::Platform::current().windowServer().displaysWithPoint(probe);
  if (displays.empty()) return std::nullopt;
  return displays.front();
}

double DockSlideWatcher::bottom(const base::Rect& frame) const {
  if (const auto d = display(frame))
    return platform::Platform::current().windowServer().displayBounds(*d).maxY();
  return frame.maxY();
}

std::string DockSlideWatcher::describe(const base::Rect& frame) const {
  const double b = bottom(frame);
  std::string text = "icons at y " + formatDecimal(frame.minY(), 1);
  // With a resting top of 820, a display bottom of 900 and a top edge now at 860, this gives 40 /
  // 80, or 50% shown. The test also keeps the divisor above zero.
  if (rest_ && b > *rest_) {
    const double shown = (b - frame.minY()) / (b - *rest_) * 100.0;
    text += fmt::format(", {}% shown (rest {}, hidden {})", std::llround(shown),
                        formatDecimal(*rest_, 1), formatDecimal(b, 1));
  }
  text += fmt::format(", x {}, {}×{}", formatDecimal(frame.minX(), 1),
                      formatDecimal(frame.width(), 1), formatDecimal(frame.height(), 1));
  return text;
}

}  // namespace strandle
