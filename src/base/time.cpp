/*
 * Reads each clock from the current Scheduler and converts dates to and from ISO 8601 text, in UTC
 * whatever the machine's time zone.
 */
#include "base/time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/scheduler.h"

namespace base {

Date Date::now() {
  return Scheduler::current().date();
}

Instant continuousNow() {
  return Scheduler::current().now();
}

double mediaTime() {
  return Scheduler::current().now().sinceBoot.count();
}

Seconds uptime() {
  return Scheduler::current().now().sinceBoot;
}

namespace {
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, unsigned m, unsigned d) {
  // Years run from March here, so January and February count to the year before and a leap day
  // comes last. 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, result 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}
}  // namespace

bool Date::parseISO8601(const std::string& text, Date& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  char tail[16] = {0};
  const int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf%15s", &y, &mo, &d, &h, &mi, &s, tail);
  // Six fields mean a text without a zone, which is taken as UTC; `out` stays untouched whenever
  // this returns false.
  if (n < 6) return false;
  const std::string zone = n == 7 ? tail : "";
  if (!(zone.empty() || zone == "Z" || zone == "+00:00")) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s >= 61) return false;
  const double unix =
      static_cast<double>(daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d))) *
          86400.0 +
      h * 3600.0 + mi * 60.0 + s;
  out = Date::fromUnix(unix);
  return true;
}

std::string Date::iso8601() const {
  const double unix = unixTime();
  // Rounding down, not toward zero, keeps times before 1970 in their own second: -0.5 becomes -1,
  // printed as 23:59:59.
  const std::time_t whole = static_cast<std::time_t>(std::floor(unix));
  std::tm tm{};
  gmtime_r(&whole, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace base
