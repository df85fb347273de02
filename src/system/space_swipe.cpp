/*
 * Listens for gesture events on a dedicated thread and turns Space swipes into samples for a
 * handler on the main thread. `start` stores the handler and launches the thread, `runTap`
 * installs the tap on that thread's run loop, and `tapCallback` filters, logs and forwards. They
 * share one process-wide `TapState`, whose `inSwipe` flag ties the later phases of a swipe to its
 * beginning.
 */
#include "system/space_swipe.h"

#include "base/dispatch.h"
#include "base/run_loop.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "system/space_switch_log.h"
#include "system/switch_clock.h"

namespace strandle {

namespace {

// The process-wide state of the tap. `inSwipe` belongs to the tap's thread.
struct TapState {
  // Doubles as the started flag: `start` and `isStarted` test whether it is set.
  SpaceSwipe::Handler handler;
  std::shared_ptr<platform::EventTap> tap;
  bool inSwipe = false;
  std::unique_ptr<base::Thread> thread;
};

TapState& state() {
  return base::Scheduler::current().processShared<TapState>();
}

void runTap() {
  TapState& s = state();
  auto tap = platform::Platform::current().events().createEventTap(
      platform::EventTapLocation::session, platform::eventtap::kTailAppend,
      platform::eventtap::kOptionListenOnly, std::uint64_t{1} << SpaceSwipe::kGestureType,
      &SpaceSwipe::tapCallback);
  // `handler` stays set after a failure, so `isStarted` is true while `hasTap` is false, and
  // another `start` does not try again.
  if (!tap) {
    SpaceSwitchLog::note("swipe", "could not listen for swipes", SwitchClock::Kind::within);
    return;
  }
  // Stored before it is enabled, because `tapCallback` reaches the tap through this field to
  // switch it back on.
  s.tap = std::move(tap);
  s.tap->addToRunLoop(base::RunLoop::current());
  s.tap->enable(true);
  // The thread's run loop now serves the tap for the life of the process.
}

// The codes are matched as whole values, not as bits: 3 would give nothing, and the event is then
// ignored.
std::optional<SpaceSwipeEvent::Phase> phaseOf(std::int64_t code) {
  switch (code) {
    case 1:
      return SpaceSwipeEvent::Phase::began;
    case 2:
      return SpaceSwipeEvent::Phase::changed;
    case 4:
      return SpaceSwipeEvent::Phase::ended;
    case 8:
      return SpaceSwipeEvent::Phase::cancelled;
    default:
      return std::nullopt;
  }
}

}  // namespace

const char* SpaceSwipeEvent::name(Phase phase) {
  switch (phase) {
    case Phase::began:
      return "began";
    case Phase::changed:
      return "changed";
    case Phase::ended:
      return "ended";
    case Phase::cancelled:
      return "cancelled";
  }
  return "";
}

void SpaceSwipe::start(Handler handler) {
  TapState& s = state();
  if (s.handler) return;
  // Set before the thread starts, so a handler is in place for the first sample.
  s.handler = std::move(handler);
  s.thread = std::make_unique<base::Thread>(kThreadName, base::QoS::userInteractive);
  s.thread->start(runTap);
}

bool SpaceSwipe::isStarted() {
  return static_cast<bool>(state().handler);
}

bool SpaceSwipe::hasTap() {
  return static_cast<bool>(state().tap);
}

std::optional<platform::TapEvent> SpaceSwipe::tapCallback(std::uint32_t type,
                                                          const platform::TapEvent& event) {
  TapState& s = state();
  // The system sends these notices, whatever the event mask, when it has switched the tap off.
  // Unless it is enabled again, no more gestures arrive.
  if (type == platform::eventtap::kDisabledByTimeout ||
      type == platform::eventtap::kDisabledByUserInput) {
    if (s.tap) s.tap->enable(true);
    return event;
  }
  if (type != kGestureType) return event;
  if (event.integerValueField(kGestureKindField) != kSpaceSwipeKind ||
      event.integerValueField(kGestureStageField) != 1)
    return event;
  const auto phase = phaseOf(event.integerValueField(kPhaseField));
  if (!phase) return event;

  SpaceSwipeEvent sample;
  sample.phase = *phase;
  sample.progress = event.doubleValueField(kProgressField);
  switch (*phase) {
    case SpaceSwipeEvent::Phase::began:
      s.inSwipe = true;
      // No windows are named, so the map carries the Spaces of the displays but an empty
      // `windowSpaces`.
      sample.spaces = SpaceMap::read({});
      break;
    case SpaceSwipeEvent::Phase::changed:
      // A swipe whose beginning was not seen is dropped, so the handler gets no later phase
      // without a `began` first.
      if (!s.inSwipe) return event;
      break;
    case SpaceSwipeEvent::Phase::ended:
      if (!s.inSwipe) return event;
      s.inSwipe = false;
      sample.velocity = event.doubleValueField(kVelocityField);
      break;
    case SpaceSwipeEvent::Phase::cancelled:
      if (!s.inSwipe) return event;
      s.inSwipe = false;
      break;
  }

  std::string text =
      std::string(SpaceSwipeEvent::name(*phase)) + " progress " + formatDecimal(sample.progress, 4);
  if (*phase == SpaceSwipeEvent::Phase::ended)
    text += ", " + formatDecimal(sample.velocity, 2) + " per second";
  SpaceSwitchLog::note("swipe", text, SwitchClock::Kind::open);

  // The main queue runs blocks in the order they were added, which keeps the samples in sequence.
  // The sample is moved in last, after the log text has been built from it.
  base::DispatchQueue::main().async([sample = std::move(sample)] {
    if (const auto& handler = state().handler) handler(sample);
  });
  return event;
}

}  // namespace strandle
