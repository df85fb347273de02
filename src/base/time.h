#pragma once
// Time as the program reads it. Every clock (continuous time, media time,
// uptime and the wall-clock date) comes from the installed Scheduler, which is
// either real or virtual; nothing reads the system clock directly, so every
// timing can be tested on a virtual clock.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace base {

using namespace std::chrono_literals;

// A span of time in seconds. `0.7s` and `50ms` convert to it.
using Seconds = std::chrono::duration<double>;

// A reading of the continuous clock (seconds since the machine started, counting sleep).
struct Instant {
  Seconds sinceBoot{0};
  friend auto operator<=>(const Instant&, const Instant&) = default;
  friend Instant operator+(Instant i, Seconds d) { return {i.sinceBoot + d}; }
  friend Instant operator-(Instant i, Seconds d) { return {i.sinceBoot - d}; }
  friend Seconds operator-(Instant a, Instant b) { return a.sinceBoot - b.sinceBoot; }
};

// A wall-clock date: seconds since 2001-01-01 00:00:00 UTC, as the Mac keeps dates.
struct Date {
  double sinceReferenceDate = 0;

  // Seconds between 1970-01-01 and 2001-01-01.
  static constexpr double kUnixOffset = 978307200.0;

  static Date now();
  static Date fromUnix(double unixSeconds) { return {unixSeconds - kUnixOffset}; }
  double unixTime() const { return sinceReferenceDate + kUnixOffset; }
  Seconds timeIntervalSince(Date other) const {
    return Seconds(sinceReferenceDate - other.sinceReferenceDate);
  }
  Date adding(Seconds d) const { return {sinceReferenceDate + d.count()}; }

  // "2026-12-14T09:00:00Z" (also accepts fractional seconds and "+00:00").
  static bool parseISO8601(const std::string& text, Date& out);
  std::string iso8601() const;

  friend auto operator<=>(const Date&, const Date&) = default;
};

// Whether `date` is present and less than `within` ago.
inline bool isLessThanAgo(const std::optional<Date>& date, Seconds within) {
  return date && Date::now().timeIntervalSince(*date) < within;
}

// The continuous clock (counts while asleep), as tasks sleep on it.
Instant continuousNow();
// Media time in seconds, as layers and display links use it.
double mediaTime();
// Seconds since boot, not counting sleep (the same as continuous time here).
Seconds uptime();

}  // namespace base
