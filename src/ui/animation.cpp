/*
 * Turns elapsed seconds into animation progress and keyframe values, and tracks which animation
 * applies to the code running now. An Animation is a plain value that progress reads without
 * changing. withAnimation pushes onto a shared stack whose top currentAnimation reads.
 * KeyframeTrack keeps no playback state: each call works through the track from its start.
 */
#include "ui/animation.h"

#include <algorithm>
#include <cmath>

namespace ui {

Animation Animation::curve(TimingFunction f, double duration) {
  Animation a;
  a.curve_ = f;
  a.duration_ = duration;
  return a;
}

Animation Animation::spring(double response, double dampingFraction, double) {
  return spring(Spring::response(response, dampingFraction));
}

Animation Animation::spring(Spring s) {
  Animation a;
  a.isSpring_ = true;
  a.spring_ = s;
  // A spring only settles towards its target; from this time on progress returns exactly 1.
  a.duration_ = s.settlingDuration();
  return a;
}

Animation Animation::delay(double seconds) const {
  Animation a = *this;
  a.delay_ = seconds;
  return a;
}

double Animation::progress(double elapsed) const {
  // With a delay of 0.2 and a duration of 0.4, an elapsed 0.4 leaves t = 0.2 and reads the curve
  // at 0.5.
  const double t = elapsed - delay_;
  if (t <= 0) return 0;
  if (t >= duration_) return 1;
  if (isSpring_) return spring_.value(t);
  return curve_(duration_ > 0 ? t / duration_ : 1);
}

double Animation::duration() const {
  return delay_ + duration_;
}

namespace {
// The animations of the `withAnimation` calls that run now, innermost last.
std::vector<std::optional<Animation>>& transactionStack() {
  static std::vector<std::optional<Animation>> stack;
  return stack;
}
}  // namespace

void withAnimation(std::optional<Animation> animation, const std::function<void()>& body) {
  // An absent animation is pushed too, hiding any outer one while `body` runs.
  transactionStack().push_back(animation);
  struct Pop {
    // A destructor keeps the stack balanced even when `body` throws.
    ~Pop() { transactionStack().pop_back(); }
  } pop;
  body();
}

std::optional<Animation> currentAnimation() {
  return transactionStack().empty() ? std::nullopt : transactionStack().back();
}

// --- Keyframes ---

double KeyframeTrack::duration() const {
  double d = 0;
  for (const auto& k : keyframes) d += k.duration;
  return d;
}

double KeyframeTrack::value(double initial, double t) const {
  double from = initial, velocity = 0, start = 0;
  for (std::size_t i = 0; i < keyframes.size(); ++i) {
    const Keyframe& k = keyframes[i];
    const double end = start + k.duration;
    // A keyframe already past is evaluated at its full duration, which gives the value and
    // velocity the next one starts from.
    const double local = std::clamp(t - start, 0.0, k.duration);
    const double f = k.duration > 0 ? local / k.duration : 1;
    double v = k.value, vel = 0;
    switch (k.kind) {
      case Keyframe::Kind::move:
        v = k.value;
        break;
      case Keyframe::Kind::linear: {
        const double p = k.curve(f);
        v = from + (k.value - from) * p;
        vel = k.duration > 0 ? (k.value - from) * k.curve.slope(f) / k.duration : 0;
        break;
      }
      case Keyframe::Kind::cubic: {
        // Hermite segment; tangents default to Catmull-Rom through the
        // neighbouring keyframes (at rest at the ends of the track).
        const double m0 = k.startVelocity.value_or(i == 0 ? 0.0 : velocity);
        double m1 = 0;
        if (k.endVelocity) {
          m1 = *k.endVelocity;
        } else if (i + 1 < keyframes.size()) {
          const Keyframe& next = keyframes[i + 1];
          // From 0 to 10 in 1 second, then to 30 in 2, the tangent at 10 is 30 / 3 = 10 per
          // second.
          const double span = k.duration + next.duration;
          m1 = span > 0 ? (next.value - from) / span : 0;
        }
        // Tangents are per second while `f` runs from 0 to 1, hence the factor `d` here and the
        // division by it in `vel`.
        const double d = k.duration, f2 = f * f, f3 = f2 * f;
        v = (2 * f3 - 3 * f2 + 1) * from + (f3 - 2 * f2 + f) * d * m0 +
            (-2 * f3 + 3 * f2) * k.value + (f3 - f2) * d * m1;
        vel = d > 0 ? ((6 * f2 - 6 * f) * from + (3 * f2 - 4 * f + 1) * d * m0 +
                       (-6 * f2 + 6 * f) * k.value + (3 * f2 - 2 * f) * d * m1) /
                          d
                    : 0;
        break;
      }
      case Keyframe::Kind::spring: {
        Spring s = k.spring;
        const double distance = k.value - from;
        const double v0 = k.startVelocity.value_or(velocity);
        // The spring runs in fractions of the distance: 50 per second over a distance of 100
        // becomes 0.5. A distance near zero would blow up the quotient.
        s.initialVelocity = std::abs(distance) > 1e-9 ? v0 / distance : 0;
        v = from + distance * s.value(local);
        vel = distance * s.velocity(local);
        break;
      }
    }
    if (t < end || i + 1 == keyframes.size()) {
      // Once the last keyframe's time is up the track yields `initial`, not that keyframe's value.
      if (t >= end && i + 1 == keyframes.size()) return initial;
      return v;
    }
    from = v;
    velocity = vel;
    start = end;
  }
  return initial;
}

}  // namespace ui
