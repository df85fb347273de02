#include "ui/timing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ui {

// --- Cubic Bézier from (0,0) through c1 and c2 to (1,1) ---

double TimingFunction::sampleX(double s) const {
  const double u = 1 - s;
  return 3 * u * u * s * c1x_ + 3 * u * s * s * c2x_ + s * s * s;
}

double TimingFunction::sampleY(double s) const {
  const double u = 1 - s;
  return 3 * u * u * s * c1y_ + 3 * u * s * s * c2y_ + s * s * s;
}

double TimingFunction::solveS(double x) const {
  // Newton steps, falling back to bisection (x(s) is monotonic for c1x, c2x in [0, 1]).
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double u = 1 - s;
    const double dx = 3 * u * u * c1x_ + 6 * u * s * (c2x_ - c1x_) + 3 * s * s * (1 - c2x_);
    const double err = sampleX(s) - x;
    if (std::abs(err) < 1e-9) return s;
    if (std::abs(dx) < 1e-9) break;
    s -= err / dx;
  }
  double lo = 0, hi = 1;
  s = x;
  for (int i = 0; i < 60; ++i) {
    const double v = sampleX(s);
    if (std::abs(v - x) < 1e-10) break;
    if (v < x)
      lo = s;
    else
      hi = s;
    s = (lo + hi) / 2;
  }
  return s;
}

double TimingFunction::operator()(double t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (*this == linear()) return t;
  return sampleY(solveS(t));
}

double TimingFunction::slope(double t) const {
  const double h = 1e-4;
  const double a = std::clamp(t - h, 0.0, 1.0), b = std::clamp(t + h, 0.0, 1.0);
  if (b <= a) return 1;
  // Evaluate the curve without the end clamps so the slope at 0 and 1 is right.
  auto eval = [this](double x) { return sampleY(solveS(x)); };
  return (eval(b) - eval(a)) / (b - a);
}

// --- Springs ---

Spring Spring::response(double response, double dampingFraction) {
  const double r = std::max(response, 1e-3);
  const double omega = 2 * std::numbers::pi / r;
  return {1, omega * omega, 4 * std::numbers::pi * dampingFraction / r, 0};
}

Spring Spring::duration(double duration, double bounce) {
  const double fraction = bounce >= 0 ? 1 - bounce : 1 / (1 + bounce);
  return response(duration, fraction);
}

double Spring::dampingRatio() const {
  return damping / (2 * std::sqrt(stiffness * mass));
}

namespace {
// Displacement x (relative to the target) and its velocity, starting at x0 = -1.
void solve(const Spring& s, double t, double& x, double& v) {
  const double w0 = std::sqrt(s.stiffness / s.mass);
  const double zeta = s.dampingRatio();
  const double x0 = -1, v0 = s.initialVelocity;
  if (zeta < 1) {
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    const double a = x0, b = (v0 + zeta * w0 * x0) / wd;
    const double e = std::exp(-zeta * w0 * t);
    const double c = std::cos(wd * t), sn = std::sin(wd * t);
    x = e * (a * c + b * sn);
    v = e * ((-zeta * w0) * (a * c + b * sn) + (-a * wd * sn + b * wd * c));
  } else if (zeta == 1) {
    const double b = v0 + w0 * x0;
    const double e = std::exp(-w0 * t);
    x = (x0 + b * t) * e;
    v = (b - w0 * (x0 + b * t)) * e;
  } else {
    const double r = w0 * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * w0 + r, r2 = -zeta * w0 - r;
    const double c2 = (v0 - r1 * x0) / (r2 - r1), c1 = x0 - c2;
    x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
  }
}
}  // namespace

double Spring::value(double t) const {
  if (t <= 0) return 0;
  double x, v;
  solve(*this, t, x, v);
  return 1 + x;
}

double Spring::velocity(double t) const {
  double x, v;
  solve(*this, std::max(t, 0.0), x, v);
  return v;
}

namespace {
// The last moment the value strays more than 0.1 % from rest, searched on a
// millisecond grid (a spring that never moves settles at once).
double searchSettlingDuration(const Spring& s) {
  const double limit = 60;
  double last = 0;
  for (double t = 0; t < limit; t += 0.001) {
    double x, v;
    solve(s, t, x, v);
    if (std::abs(x) > 1e-3 || std::abs(v) > 1e-2)
      last = t;
    else if (t - last > 1.0)
      break;
  }
  return std::ceil(last * 1000) / 1000;
}
}  // namespace

double Spring::settlingDuration() const {
  // Views build their springs on every evaluation of their bodies, from a
  // handful of parameter sets: the search runs once for each set. The memo
  // is a pure function's, per thread, and bounded.
  struct Entry {
    Spring spring;
    double duration;
  };
  thread_local std::vector<Entry> memo;
  for (const Entry& e : memo)
    if (e.spring == *this) return e.duration;
  const double duration = searchSettlingDuration(*this);
  if (memo.size() >= 64) memo.erase(memo.begin());
  memo.push_back({*this, duration});
  return duration;
}

}  // namespace ui
