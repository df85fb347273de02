#pragma once
// The user's calendar (NSCalendar.currentCalendar): days, months and years
// in a time zone, and month names in a locale, computed with ICU. A value;
// its month-name formatter is made on first use and shared by its copies.
// Main thread (the formatter is not shared between threads).

#include <memory>
#include <optional>
#include <string>

#include "base/time.h"

namespace platform {

class Calendar {
 public:
  // A Gregorian calendar in the time zone (an Olson id such as "Europe/Berlin")
  // naming months in `locale` ("en_US").
  Calendar(std::string timeZone, std::string locale);
  // The user's current time zone, and the Mac's locale (the host's where
  // the Mac names none).
  static Calendar current();
  // The canonical identifier of a locale that ICU knows ("de-DE" gives
  // "de_DE"); none for anything else.
  static std::optional<std::string> knownLocale(const std::string& identifier);
  // The identifier of a time zone that ICU knows ("Asia/Kolkata", "UTC"),
  // as given; none for anything else.
  static std::optional<std::string> knownTimeZone(const std::string& identifier);

  base::Date startOfDay(base::Date date) const;
  // `date` moved by whole days in the calendar (daylight saving kept); none
  // when the calendar cannot compute it.
  std::optional<base::Date> addingDays(base::Date date, int days) const;
  std::optional<base::Date> startOfMonth(base::Date date) const;
  std::optional<base::Date> startOfYear(base::Date date) const;
  int year(base::Date date) const;
  // The full month name, from the localized template "MMMM".
  std::string monthName(base::Date date) const;
  // Medium date and short time, recent days named ("Today, 09:30") as they
  // are to the Mac's clock (base::Date::now), not the host's.
  std::string relativeDateTime(base::Date date) const;
  // How long before or after `now` `date` is, in the largest calendar unit
  // it spans, written in words as the system's relative formatter writes it
  // with named presentation and full units: "now", "yesterday", "5 minutes
  // ago", "in 2 hours", "last week", in the locale.
  std::string relativeTime(base::Date date, base::Date now) const;
  // The time of day alone in the locale's short style ("15:00", "3:00 PM").
  std::string shortTime(base::Date date) const;
  const std::string& timeZone() const { return timeZone_; }
  const std::string& locale() const { return locale_; }

 private:
  struct Formatter;
  std::string timeZone_;
  std::string locale_;
  std::shared_ptr<Formatter> formatter_;
  std::shared_ptr<Formatter> plain_;
  std::shared_ptr<Formatter> time_;
  // Days either side of today that may carry a name ("Yesterday").
  static constexpr int kNamedDays = 2;
};

}  // namespace platform
