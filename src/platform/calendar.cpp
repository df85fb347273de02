/*
 * Does calendar arithmetic and writes dates as text through ICU, in one time zone and locale. Each
 * calculation opens a fresh ICU calendar set to the date in question, moves or reads its fields
 * and turns the result back into a `base::Date`. Date formats cost more to keep track of: they are
 * opened on first use and kept in `Formatter` objects, so a const method may still fill shared
 * state. ICU failures do not throw; they end in an empty text, an absent value or a plain
 * fallback.
 */
#include "platform/calendar.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ufieldpositer.h>
#include <unicode/uloc.h>
#include <unicode/ureldatefmt.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "platform/icu_text.h"
#include "platform/platform.h"
#include "platform/system_info.h"

namespace platform {

namespace {

// ICU counts milliseconds from 1970 where `base::Date` counts seconds; dates cross between the two
// here and in `fromMillis`.
double millis(base::Date d) {
  return d.unixTime() * 1000.0;
}
base::Date fromMillis(double ms) {
  return base::Date::fromUnix(ms / 1000.0);
}

struct CalendarClose {
  void operator()(UCalendar* c) const { ucal_close(c); }
};
using UniqueCalendar = std::unique_ptr<UCalendar, CalendarClose>;

// Null when ICU refuses the calendar or the time, so each caller picks its own fallback. The
// Gregorian type is asked for by name, so that a locale with another customary calendar still gets
// Gregorian months and years.
UniqueCalendar open(const std::string& timeZone, const std::string& locale, base::Date at) {
  const std::u16string zone = utf16(timeZone);
  UErrorCode status = U_ZERO_ERROR;
  UniqueCalendar c(ucal_open(reinterpret_cast<const UChar*>(zone.data()),
                             static_cast<int32_t>(zone.size()), locale.c_str(), UCAL_GREGORIAN,
                             &status));
  if (U_FAILURE(status) || !c) return nullptr;
  ucal_setMillis(c.get(), millis(at), &status);
  if (U_FAILURE(status)) return nullptr;
  return c;
}

// Clears the fields below `from` (hour, then minute, second, millisecond).
std::optional<base::Date> truncated(UCalendar* c, bool toMonth, bool toYear) {
  // ICU works out the new time when `ucal_getMillis` asks for it, not at each set, so no
  // half-changed date is resolved in between. Months count from 0 and days from 1: 15 March 14:30
  // becomes 1 March 00:00 with `toMonth` and 1 January 00:00 with `toYear`.
  UErrorCode status = U_ZERO_ERROR;
  if (toYear) ucal_set(c, UCAL_MONTH, 0);
  if (toMonth || toYear) ucal_set(c, UCAL_DATE, 1);
  ucal_set(c, UCAL_HOUR_OF_DAY, 0);
  ucal_set(c, UCAL_MINUTE, 0);
  ucal_set(c, UCAL_SECOND, 0);
  ucal_set(c, UCAL_MILLISECOND, 0);
  const double ms = ucal_getMillis(c, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromMillis(ms);
}

}  // namespace

// Owns one ICU format, null until its first use. The destructor closes it, so a copied Formatter
// would close it twice; the calendar holds it through a shared pointer instead. In `dayNames` an
// entry without a value means the lookup was made and gave no name.
struct Calendar::Formatter {
  UDateFormat* format = nullptr;
  // The locale's names of the days near today, by offset, once looked up.
  std::map<int, std::optional<std::string>> dayNames;
  ~Formatter() {
    if (format) udat_close(format);
  }
};

// Nothing is opened in ICU yet, so a zone or locale it cannot use shows up at the first call that
// needs it. The three formatters stay apart because each keeps a different pattern: the month
// name, the date with time, and the time alone.
Calendar::Calendar(std::string timeZone, std::string locale)
    : timeZone_(std::move(timeZone)),
      locale_(std::move(locale)),
      formatter_(std::make_shared<Formatter>()),
      plain_(std::make_shared<Formatter>()),
      time_(std::make_shared<Formatter>()) {}

Calendar Calendar::current() {
  std::string timeZone;
  std::string locale;
  if (Platform::isInstalled()) {
    timeZone = Platform::current().systemInfo().timeZoneIdentifier();
    locale = Platform::current().systemInfo().localeIdentifier();
  }
  // The installed platform's settings win, then ICU's default zone, then UTC. The zone is
  // converted by its returned length, so it needs no terminating zero.
  if (timeZone.empty()) {
    UChar zone[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucal_getDefaultTimeZone(zone, 128, &status);
    timeZone = U_FAILURE(status) ? "UTC" : utf8(zone, n);
  }
  return Calendar(timeZone, locale.empty() ? uloc_getDefault() : locale);
}

std::optional<std::string> Calendar::knownLocale(const std::string& identifier) {
  if (identifier.empty() || identifier.size() > 64) return std::nullopt;
  char canonical[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  // Canonicalizing settles the spelling ("en-us" becomes "en_US") but does not prove that ICU has
  // data for the locale, hence the search through the available ones below. A result that exactly
  // fills the buffer is a mere warning to ICU, so the length is checked as well.
  const int32_t n = uloc_canonicalize(identifier.c_str(), canonical, sizeof canonical, &status);
  if (U_FAILURE(status) || n <= 0 || n >= static_cast<int32_t>(sizeof canonical))
    return std::nullopt;
  const std::string name(canonical, static_cast<std::size_t>(n));
  for (int32_t i = 0, count = uloc_countAvailable(); i < count; ++i)
    if (name == uloc_getAvailable(i)) return name;
  return std::nullopt;
}

std::optional<std::string> Calendar::knownTimeZone(const std::string& identifier) {
  if (identifier.empty() || identifier.size() > 64) return std::nullopt;
  const std::u16string id = utf16(identifier);
  if (id.empty()) return std::nullopt;
  UChar canonical[128];
  UBool isSystemID = false;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucal_getCanonicalTimeZoneID(reinterpret_cast<const UChar*>(id.data()),
                                                static_cast<int32_t>(id.size()), canonical, 128,
                                                &isSystemID, &status);
  // ICU also accepts custom zones such as "GMT+3" and gives them a canonical form, but does not
  // mark them as system zones; they are refused here.
  if (U_FAILURE(status) || !isSystemID || n <= 0) return std::nullopt;
  // The name as given when ICU knows it: "UTC" is canonically "Etc/UTC".
  return identifier;
}

// Falls back to the date itself, unlike the month and year versions, so callers always have a date
// to work with.
base::Date Calendar::startOfDay(base::Date date) const {
  auto c = open(timeZone_, locale_, date);
  if (!c) return date;
  return truncated(c.get(), false, false).value_or(date);
}

std::optional<base::Date> Calendar::addingDays(base::Date date, int days) const {
  auto c = open(timeZone_, locale_, date);
  if (!c) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // Adds calendar days rather than spans of 24 hours: the local time of day is kept across a clock
  // change, where a day can last 23 or 25 hours. A failed add leaves `status` set, which the check
  // after `ucal_getMillis` catches.
  ucal_add(c.get(), UCAL_DATE, days, &status);
  const double ms = ucal_getMillis(c.get(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromMillis(ms);
}

std::optional<base::Date> Calendar::startOfMonth(base::Date date) const {
  auto c = open(timeZone_, locale_, date);
  if (!c) return std::nullopt;
  return truncated(c.get(), true, false);
}

std::optional<base::Date> Calendar::startOfYear(base::Date date) const {
  auto c = open(timeZone_, locale_, date);
  if (!c) return std::nullopt;
  return truncated(c.get(), false, true);
}

// 0 stands for a calendar that could not be opened.
int Calendar::year(base::Date date) const {
  auto c = open(timeZone_, locale_, date);
  if (!c) return 0;
  UErrorCode status = U_ZERO_ERROR;
  return ucal_get(c.get(), UCAL_YEAR, &status);
}

std::string Calendar::monthName(base::Date date) const {
  // The pattern generator turns the request for a full month name into the locale's own pattern.
  // The zone goes into the format too, since one instant near a month's end can fall in different
  // months in different zones.
  if (!formatter_->format) {
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale_.c_str(), &status);
    if (U_FAILURE(status)) return {};
    UChar pattern[64];
    const std::u16string skeleton = u"MMMM";
    const int32_t length =
        udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.data()),
                              static_cast<int32_t>(skeleton.size()), pattern, 64, &status);
    udatpg_close(generator);
    if (U_FAILURE(status)) return {};
    const std::u16string zone = utf16(timeZone_);
    formatter_->format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale_.c_str(),
                                   reinterpret_cast<const UChar*>(zone.data()),
                                   static_cast<int32_t>(zone.size()), pattern, length, &status);
    if (U_FAILURE(status)) {
      // Left null so that the next call tries again.
      formatter_->format = nullptr;
      return {};
    }
  }
  UChar out[64];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = udat_format(formatter_->format, millis(date), out, 64, nullptr, &status);
  if (U_FAILURE(status)) return {};
  return utf8(out, n);
}

namespace {

// Formats with `f`, opened in the zone and locale on first use; empty on failure.
std::string formatDate(UDateFormat*& f, UDateFormatStyle dateStyle, const std::string& timeZone,
                       const std::string& locale, base::Date date) {
  // `dateStyle`, zone and locale count only while `f` is null; later calls reuse what was opened.
  // One slot must therefore be used with one style.
  if (!f) {
    const std::u16string zone = utf16(timeZone);
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style first and the date style second, so the time is short whatever the
    // date style.
    f = udat_open(UDAT_SHORT, dateStyle, locale.c_str(),
                  reinterpret_cast<const UChar*>(zone.data()), static_cast<int32_t>(zone.size()),
                  nullptr, 0, &status);
    if (U_FAILURE(status)) {
      f = nullptr;
      return {};
    }
  }
  UChar out[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = udat_format(f, millis(date), out, 128, nullptr, &status);
  if (U_FAILURE(status)) return {};
  return utf8(out, n);
}

}  // namespace

namespace {

// The locale's own name for the day `days` from today ("yesterday",
// "vorgestern"); none where it has only a count ("2 days ago").
std::optional<std::string> dayName(const std::string& locale, int days) {
  UErrorCode status = U_ZERO_ERROR;
  URelativeDateTimeFormatter* f = ureldatefmt_open(locale.c_str(), nullptr, UDAT_STYLE_LONG,
                                                   UDISPCTX_CAPITALIZATION_NONE, &status);
  if (U_FAILURE(status)) return std::nullopt;
  UChar named[64], counted[64];
  // The first call gives a name where the locale has one and otherwise falls back to the count,
  // while the second gives the count regardless. Equal texts therefore mean there is no name:
  // English gives "2 days ago" twice for -2, German gives "vorgestern" and "vor 2 Tagen".
  const int32_t n = ureldatefmt_format(f, days, UDAT_REL_UNIT_DAY, named, 64, &status);
  const int32_t c = ureldatefmt_formatNumeric(f, days, UDAT_REL_UNIT_DAY, counted, 64, &status);
  ureldatefmt_close(f);
  if (U_FAILURE(status) || (n == c && u_strncmp(named, counted, n) == 0)) return std::nullopt;
  return utf8(named, n);
}

// Hours, minutes, the day period and other fields not listed give false, which keeps them out of
// the span that `relativeDateTime` replaces.
bool isDateField(int32_t field) {
  switch (field) {
    case UDAT_ERA_FIELD:
    case UDAT_YEAR_FIELD:
    case UDAT_MONTH_FIELD:
    case UDAT_DATE_FIELD:
    case UDAT_DAY_OF_WEEK_FIELD:
    case UDAT_DAY_OF_YEAR_FIELD:
    case UDAT_YEAR_WOY_FIELD:
    case UDAT_EXTENDED_YEAR_FIELD:
    case UDAT_STANDALONE_DAY_FIELD:
    case UDAT_STANDALONE_MONTH_FIELD:
    case UDAT_RELATED_YEAR_FIELD:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ICU's relative formatter names days as they are to the host's clock; the
// Mac's clock is virtual in a run. So the day is counted from the Mac's
// now, and where the locale has a name for it, the name takes the place of
// the date in the medium date and short time.
std::string Calendar::relativeDateTime(base::Date date) const {
  // Rounding absorbs clock changes: two day starts 23 hours apart give 82800 / 86400 = 0.96, which
  // becomes 1 where truncation would give 0.
  const int days = static_cast<int>(std::lround(
      (startOfDay(date).unixTime() - startOfDay(base::Date::now()).unixTime()) / 86400.0));
  const std::string plain = formatDate(plain_->format, UDAT_MEDIUM, timeZone_, locale_, date);
  // This range check comes before the lookup, so `dayNames` holds no offsets beyond `kNamedDays`
  // either way. `formatDate` has already opened the format used below, or left it null on failure.
  if (std::abs(days) > kNamedDays || !plain_->format) return plain;
  auto named = plain_->dayNames.find(days);
  if (named == plain_->dayNames.end())
    named = plain_->dayNames.emplace(days, dayName(locale_, days)).first;
  const std::optional<std::string>& name = named->second;
  if (!name) return plain;
  // Where the date's fields lie in the plain text: the name goes there.
  UErrorCode status = U_ZERO_ERROR;
  UFieldPositionIterator* fields = ufieldpositer_open(&status);
  UChar out[128];
  const int32_t n = udat_formatForFields(plain_->format, millis(date), out, 128, fields, &status);
  // Starting with `first` at the end and `last` at 0 makes a text without date fields fail the
  // `first >= last` test below, which returns it unchanged.
  int32_t first = n, last = 0, begin = 0, end = 0;
  for (int32_t field; U_SUCCESS(status) && (field = ufieldpositer_next(fields, &begin, &end)) >= 0;)
    if (isDateField(field)) {
      first = std::min(first, begin);
      last = std::max(last, end);
    }
  ufieldpositer_close(fields);
  if (U_FAILURE(status) || first >= last) return plain;
  // In "Mar 5, 2024, 2:30 PM" the month starts at 0 and the year ends at 11, so "yesterday"
  // replaces those 11 units, commas between them included, and ", 2:30 PM" stays.
  return utf8(out, first) + *name + utf8(out + last, n - last);
}

std::string Calendar::relativeTime(base::Date date, base::Date now) const {
  // The span as calendar components, largest first; the first that is not
  // zero is the one written, as the system's formatter picks its unit.
  static constexpr std::pair<UCalendarDateFields, URelativeDateTimeUnit> kUnits[] = {
      {UCAL_YEAR, UDAT_REL_UNIT_YEAR},         {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
      {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, {UCAL_DATE, UDAT_REL_UNIT_DAY},
      {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},  {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
      {UCAL_SECOND, UDAT_REL_UNIT_SECOND}};
  // These values stand when every difference is zero or the calendar fails: an offset of 0
  // seconds, which English writes as "now".
  double offset = 0;
  URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
  if (const UniqueCalendar c = open(timeZone_, locale_, now)) {
    for (const auto& [field, u] : kUnits) {
      UErrorCode status = U_ZERO_ERROR;
      // The difference counts whole units from `now` to `date`, negative for the past. Ten days
      // ago gives 0 years, 0 months and then -1 week, so the week is written and the remaining
      // three days are dropped.
      const int32_t n = ucal_getFieldDifference(c.get(), millis(date), field, &status);
      if (U_FAILURE(status)) break;
      if (n != 0) {
        offset = n;
        unit = u;
        break;
      }
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  URelativeDateTimeFormatter* f = ureldatefmt_open(locale_.c_str(), nullptr, UDAT_STYLE_LONG,
                                                   UDISPCTX_CAPITALIZATION_NONE, &status);
  if (U_FAILURE(status)) return {};
  UChar out[128];
  // This form prefers a name to a count, so -1 week reads "last week" in English, not "1 week
  // ago".
  const int32_t n = ureldatefmt_format(f, offset, unit, out, 128, &status);
  ureldatefmt_close(f);
  return U_FAILURE(status) ? std::string() : utf8(out, n);
}

// Uses a slot of its own: `plain_` would bring its medium date along once opened.
std::string Calendar::shortTime(base::Date date) const {
  return formatDate(time_->format, UDAT_NONE, timeZone_, locale_, date);
}

}  // namespace platform
