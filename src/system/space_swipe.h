#pragma once
// Trackpad Space swipes as they happen. A listen-only event tap on a thread
// of its own ("SpaceSwipe tap") picks the Space-swipe gesture out of the
// session's event stream and hands each sample (phase, progress, and at the
// end the speed; with the start a Space map) to the handler on the main
// thread, in order. The tap only listens: every event passes on unchanged.
//
// No instances: the handler, the tap and the swipe flag live for the life of
// the process. `start` is called once, by the bar controller.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/events.h"
#include "system/space_map.h"

namespace strandle {

struct SpaceSwipeEvent {
  enum class Phase { began, changed, ended, cancelled };
  Phase phase = Phase::began;
  double progress = 0;
  double velocity = 0;             // only in an `ended` sample
  std::optional<SpaceMap> spaces;  // only in a `began` sample, when it could be read

  static const char* name(Phase phase);
};

struct SpaceSwipe {
  using Handler = std::function<void(const SpaceSwipeEvent&)>;

  // The gesture events and their fields, as the window server sends them.
  static constexpr std::uint32_t kGestureType = 30;
  static constexpr int kGestureKindField = 110;   // 23: a Space swipe
  static constexpr int kGestureStageField = 123;  // 1
  static constexpr int kProgressField = 124;
  static constexpr int kVelocityField = 129;
  static constexpr int kPhaseField = 132;  // 1 began, 2 changed, 4 ended, 8 cancelled
  static constexpr std::int64_t kSpaceSwipeKind = 23;

  static constexpr const char* kThreadName = "SpaceSwipe tap";

  // Keeps the handler and starts the tap's thread; later calls do nothing.
  static void start(Handler handler);

  // The tap's callback (on the tap's thread): returns the event unchanged.
  static std::optional<platform::TapEvent> tapCallback(std::uint32_t type,
                                                       const platform::TapEvent& event);

  // Whether `start` ran, and whether a tap could be made (for tests).
  static bool isStarted();
  static bool hasTap();
};

}  // namespace strandle
