#pragma once
// The curves every animation here runs on: cubic Bézier timing functions (the
// standard linear, ease-in, ease-out, ease-in-ease-out and default curves) and
// damped springs, given either physically (mass, stiffness, damping, initial
// velocity) or the way declarative views give them (response and damping
// fraction, or duration and bounce).

namespace ui {

class TimingFunction {
 public:
  constexpr TimingFunction() = default;
  constexpr TimingFunction(double c1x, double c1y, double c2x, double c2y)
      : c1x_(c1x), c1y_(c1y), c2x_(c2x), c2y_(c2y) {}

  static constexpr TimingFunction linear() { return {0, 0, 1, 1}; }
  static constexpr TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
  static constexpr TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
  static constexpr TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
  static constexpr TimingFunction defaultCurve() { return {0.25, 0.1, 0.25, 1}; }

  // Progress in [0, 1] (a curve may overshoot) for time fraction t in [0, 1].
  double operator()(double t) const;
  // The slope at t (progress per time fraction).
  double slope(double t) const;

  friend bool operator==(const TimingFunction&, const TimingFunction&) = default;

 private:
  double sampleX(double s) const;
  double sampleY(double s) const;
  double solveS(double x) const;
  double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
};

// A damped harmonic oscillator pulling a value from 0 to 1.
struct Spring {
  double mass = 1;
  double stiffness = 100;
  double damping = 10;
  // In units of the whole distance per second (1 = the distance in one second).
  double initialVelocity = 0;

  // A spring by response (seconds of one undamped period) and damping fraction.
  static Spring response(double response, double dampingFraction);
  // A spring by perceptual duration and bounce (0 none, up to 1; negative = overdamped).
  static Spring duration(double duration, double bounce);

  double dampingRatio() const;
  // Progress at t seconds (1 once settled).
  double value(double t) const;
  // Progress per second at t seconds.
  double velocity(double t) const;
  // When the spring has come to rest within a small tolerance.
  double settlingDuration() const;

  friend bool operator==(const Spring&, const Spring&) = default;
};

}  // namespace ui
