#pragma once
// Animations of the declarative views: timing curves (linear, ease in/out),
// springs by response and damping fraction or by duration and bounce, with a
// delay; keyframe tracks made of linear, cubic, spring and move keyframes;
// transitions for views that appear; and `withAnimation`, which makes the
// state changes inside it animate.
//
//   withAnimation(Animation::spring(Spring::response(0.2, 0.7)), [&] { hovered.set(true); });

#include <functional>
#include <optional>
#include <vector>

#include "ui/shape.h"
#include "ui/timing.h"

namespace ui {

class Animation {
 public:
  static Animation linear(double duration = 0.35) {
    return curve(TimingFunction::linear(), duration);
  }
  static Animation easeIn(double duration = 0.35) {
    return curve(TimingFunction::easeIn(), duration);
  }
  static Animation easeOut(double duration = 0.35) {
    return curve(TimingFunction::easeOut(), duration);
  }
  static Animation easeInOut(double duration = 0.35) {
    return curve(TimingFunction::easeInEaseOut(), duration);
  }
  static Animation curve(TimingFunction f, double duration);
  // A spring by response and damping fraction; the blend duration only
  // matters when springs are merged, which this kit does not do.
  static Animation spring(double response = 0.5, double dampingFraction = 0.825,
                          double blendDuration = 0);
  static Animation spring(Spring spring);
  Animation delay(double seconds) const;

  // Progress (may overshoot) `elapsed` seconds after the animation began.
  double progress(double elapsed) const;
  // Until it is done, delay included.
  double duration() const;
  bool isSpring() const { return isSpring_; }

  friend bool operator==(const Animation&, const Animation&) = default;

 private:
  bool isSpring_ = false;
  TimingFunction curve_ = TimingFunction::easeInEaseOut();
  double duration_ = 0.35;
  Spring spring_;
  double delay_ = 0;
};

// Runs `body` so that the view changes it makes animate with `animation`
// (none when absent).
void withAnimation(std::optional<Animation> animation, const std::function<void()>& body);
// The animation of the innermost `withAnimation` that runs now.
std::optional<Animation> currentAnimation();

// One step of a keyframe track.
struct Keyframe {
  enum class Kind { linear, cubic, spring, move };
  Kind kind = Kind::linear;
  double value = 0;
  double duration = 0;
  TimingFunction curve = TimingFunction::linear();
  Spring spring = Spring::duration(0.5, 0);
  std::optional<double> startVelocity, endVelocity;
};

inline Keyframe LinearKeyframe(double value, double duration,
                               TimingFunction curve = TimingFunction::linear()) {
  return {Keyframe::Kind::linear, value, duration, curve, {}, {}, {}};
}
inline Keyframe CubicKeyframe(double value, double duration,
                              std::optional<double> startVelocity = std::nullopt,
                              std::optional<double> endVelocity = std::nullopt) {
  return {Keyframe::Kind::cubic, value, duration, {}, {}, startVelocity, endVelocity};
}
inline Keyframe SpringKeyframe(double value, double duration,
                               Spring spring = Spring::duration(0.5, 0),
                               std::optional<double> startVelocity = std::nullopt) {
  return {Keyframe::Kind::spring, value, duration, {}, spring, startVelocity, {}};
}
inline Keyframe MoveKeyframe(double value) {
  return {Keyframe::Kind::move, value, 0, {}, {}, {}, {}};
}

// A track of keyframes that starts from the animator's current value.
struct KeyframeTrack {
  std::vector<Keyframe> keyframes;
  double duration() const;
  // The value `t` seconds after the start, starting from `initial`.
  double value(double initial, double t) const;
};

// How a view that appears in an animated change comes in: from this
// opacity and scale; and how one that goes leaves: towards them, drawn at
// its last place until the animation ends.
struct Transition {
  double opacity = 1;
  double scale = 1;
  UnitPoint anchor = UnitPoint::center();

  static Transition identity() { return {}; }
  static Transition fade() { return {0, 1, UnitPoint::center()}; }
  static Transition scaled(double from = 0, UnitPoint anchor = UnitPoint::center()) {
    return {1, from, anchor};
  }
  Transition combined(const Transition& other) const {
    return {opacity * other.opacity, scale * other.scale, anchor};
  }
  friend bool operator==(const Transition&, const Transition&) = default;
};

// How a text or a symbol shows a change of what it says, where it stands.
// `numericText`: inside an animated change, the characters that differ roll
// to their new values (upwards when counting up) while the others stay;
// outside one the new text shows at once. `symbolReplace`: a changed symbol
// (or a text put in a symbol's place) replaces the old one, which scales down
// and fades, with the new one scaling up; it runs with its own timing, also
// outside an animated change, as the system's symbol effects do.
struct ContentTransition {
  enum class Kind { identity, numericText, symbolReplace };
  Kind kind = Kind::identity;
  bool countsDown = false;

  static ContentTransition identity() { return {}; }
  static ContentTransition numericText(bool countsDown = false) {
    return {Kind::numericText, countsDown};
  }
  static ContentTransition symbolReplace() { return {Kind::symbolReplace, false}; }
  // How long a symbol replacement takes: the old one goes in the first
  // half, the new one comes in the second.
  static constexpr double kReplaceDuration = 0.3;
  friend bool operator==(const ContentTransition&, const ContentTransition&) = default;
};

}  // namespace ui
