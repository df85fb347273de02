// Event taps and trackpad Space swipes: the gesture events a swipe sends into
// the session's stream (type 30, field 110 = 23, field 123 = 1, the phase in
// field 132, the progress in 124 and the speed in 129), the taps that listen
// to them on their run loops, and the Space change that follows a swipe that
// carried far or fast enough. Also the focus notice of an app's focused
// window and processes that are no app.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/scheduler.h"
#include "sim/mac.h"
#include "sim/services.h"

namespace sim {

// A tap starts disabled and with no run loop, so its owner must call both enable(true) and
// addToRunLoop before an event can reach the callback. The enabled flag and the mask are tested by
// SimEvents before it calls deliver; deliver itself tests only for the run loop.
class SimEventTap : public platform::EventTap {
 public:
  SimEventTap(std::uint64_t mask, platform::EventTapCallback callback)
      : mask_(mask), callback_(std::move(callback)) {}

  void enable(bool on) override { enabled_ = on; }
  bool isEnabled() const override { return enabled_; }
  void addToRunLoop(base::RunLoop runLoop) override { thread_ = runLoop.thread(); }

  bool listensFor(std::uint32_t type) const {
    // The bound comes first because shifting a 64-bit value by 64 or more is undefined. Type 30
    // tests bit 30 of the mask; a type of 64 or above counts as not listened for.
    return type < 64 && (mask_ & (std::uint64_t{1} << type)) != 0;
  }
  // Runs the callback on the tap's run loop; nothing while it has none.
  void deliver(std::uint32_t type, const platform::TapEvent& event) {
    if (!thread_) return;
    // The task holds its own copy of the callback, not the tap, so it can still run if the tap is
    // destroyed or disabled after the event was queued.
    auto callback = callback_;
    base::Scheduler::current().post(*thread_, [callback, type, event] { callback(type, event); });
  }

 private:
  std::uint64_t mask_;
  platform::EventTapCallback callback_;
  bool enabled_ = false;
  std::optional<base::ThreadId> thread_;
};

namespace {

constexpr std::uint32_t kGesture = 30;

platform::TapEvent gestureEvent(int phase, double progress, double velocity) {
  platform::TapEvent e;
  e.type = kGesture;
  e.integerFields = {{110, 23}, {123, 1}, {132, phase}};
  e.doubleFields = {{124, progress}};
  // Only an end with phase 4 carries the speed. For a cancelled end (phase 8) the velocity passed
  // in is dropped.
  if (phase == 4) e.doubleFields[129] = velocity;
  return e;
}

}  // namespace

// --- Taps ---

std::shared_ptr<platform::EventTap> SimEvents::createEventTap(platform::EventTapLocation,
                                                              int /*placement*/, int /*options*/,
                                                              std::uint64_t eventsOfInterest,
                                                              platform::EventTapCallback callback) {
  if (!callback) return nullptr;
  auto tap = std::make_shared<SimEventTap>(eventsOfInterest, std::move(callback));
  // The list holds weak references: the caller owns the tap, and once it lets go, the next post or
  // disable sweeps the entry out.
  taps_.push_back(tap);
  return tap;
}

void SimEvents::postToTaps(const platform::TapEvent& event) {
  std::erase_if(taps_, [](const auto& t) { return t.expired(); });
  for (const auto& weak : taps_)
    if (auto tap = weak.lock(); tap && tap->isEnabled() && tap->listensFor(event.type))
      tap->deliver(event.type, event);
}

// Each enabled tap is switched off and sent the notice as an event type, without asking its mask.
// Taps already off get no second notice.
void SimEvents::disableTaps(std::uint32_t notice) {
  std::erase_if(taps_, [](const auto& t) { return t.expired(); });
  for (const auto& weak : taps_) {
    auto tap = weak.lock();
    if (!tap || !tap->isEnabled()) continue;
    tap->enable(false);
    platform::TapEvent e;
    e.type = notice;
    tap->deliver(notice, e);
  }
}

void SimulatedMac::disableEventTaps(std::uint32_t notice) {
  events_->disableTaps(notice);
}

// --- Swipes ---

void SimulatedMac::swipe(const Swipe& spec) {
  const int direction = spec.direction < 0 ? -1 : 1;
  const double progress = direction * std::abs(spec.progress);
  // Progress loses its own sign to the direction, but velocity keeps its sign: a negative one
  // means a flick against the swipe. Direction -1 with velocity -2 gives +2 here.
  const double velocity = direction * spec.velocity;
  const int steps = std::max(1, spec.steps);
  const double step = spec.duration / steps;
  const std::uint32_t display =
      spec.display ? spec.display : displayForPoint(base::flipped(pointer_, mainHeight()));

  auto post = [this](platform::TapEvent e, double at) {
    // The taps are looked up when the event fires, so one enabled halfway through a swipe receives
    // the rest of it.
    onMain([this, e] { events_->postToTaps(e); }, base::Seconds(at));
  };
  post(gestureEvent(1, 0, 0), 0);
  // With progress 1, 4 steps and a duration of 0.4, this sends 0.25, 0.5, 0.75 and 1 at 0.1 to 0.4
  // seconds; the end follows at 0.45.
  for (int i = 1; i <= steps; ++i) post(gestureEvent(2, progress * i / steps, 0), step * i);
  post(gestureEvent(spec.cancelled ? 8 : 4, progress, velocity), spec.duration + step / 2);

  // The system's decision, as the fingers lift: far enough, or a flick the
  // swipe's own way.
  const bool carries =
      std::abs(progress) >= 0.5 || (progress * velocity > 0 && std::abs(velocity) >= 1.0);
  // A cancelled swipe never switches, even if the spec asks for it; otherwise the spec's choice
  // overrides the rule. Progress 0.3 carries with velocity 1.5 but not with -1.5.
  const bool switches = !spec.cancelled && spec.switches.value_or(carries);
  if (!switches) return;
  onMain(
      [this, display, direction] {
        for (auto& d : displays_) {
          // Without separate Spaces, the displays all move together, whichever one was swiped.
          if (system_.separateSpaces && d.id != display) continue;
          auto it = std::find_if(d.spaces.begin(), d.spaces.end(),
                                 [&](const SpaceState& s) { return s.id == d.current; });
          if (it == d.spaces.end()) continue;
          // The current Space is read as the fingers lift, not when the swipe was requested.
          // Signed arithmetic lets the first Space minus one give -1, which the next check skips,
          // so a swipe past either end changes nothing.
          const auto index = static_cast<long>(it - d.spaces.begin()) + direction;
          if (index < 0 || index >= static_cast<long>(d.spaces.size())) continue;
          switchToSpace(d.spaces[static_cast<std::size_t>(index)].id, true);
        }
      },
      base::Seconds(spec.duration + step / 2));
}

void SimulatedMac::performSwipe(const TimelineAction& a) {
  Swipe s;
  s.display = a.fields.value("display", std::uint32_t{0});
  const std::string direction = a.fields.value("direction", std::string("right"));
  if (direction != "left" && direction != "right")
    throw ScenarioError(fmt::format("{}.direction: expected \"left\" or \"right\"", a.place));
  s.direction = direction == "left" ? -1 : 1;
  s.progress = a.fields.value("progress", 1.0);
  s.velocity = a.fields.value("velocity", 0.0);
  // Display 0 passes unchecked because swipe takes it as the display under the pointer. Checking
  // here means a bad scenario throws before any event is posted.
  if (s.display && std::none_of(displays_.begin(), displays_.end(),
                                [&](const DisplayState& d) { return d.id == s.display; }))
    throw ScenarioError(fmt::format("{}.display: no display {}", a.place, s.display));
  swipe(s);
}

// --- Focus ---

void SimulatedMac::notifyFocusChanged(std::int32_t pid) {
  const AppState* a = appByPid(pid);
  if (!a || a->hidden) return;
  // The first window in this order that is the app's, not minimized and on screen counts as
  // focused, and the return limits the notice to that one. Every number in zOrder_ must have an
  // entry in windows_, or at() throws.
  for (auto number : zOrder_) {
    const WindowState& w = windows_.at(number);
    if (w.pid != pid || w.minimized || !isOnScreen(w)) continue;
    notifyAX(pid, {pid, SimAccessibility::windowToken(w.elementId)},
             platform::ax::kFocusedWindowChanged);
    return;
  }
}

// --- Processes that are no app ---

std::int32_t SimulatedMac::startProcess(const std::string& executablePath) {
  const std::int32_t pid = newPid();
  otherProcesses_[pid] = executablePath;
  return pid;
}

void SimulatedMac::endProcess(std::int32_t pid) {
  // Erasing a pid that is not recorded does nothing, so ending a process twice is harmless.
  otherProcesses_.erase(pid);
}

}  // namespace sim
