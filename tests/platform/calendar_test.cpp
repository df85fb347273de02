// The calendar names the days near the Mac's clock, not the host's: a run's
// stack rows read the same on any day the run happens.

#include "platform/calendar.h"

#include <gtest/gtest.h>

#include <string>

#include "base/scheduler.h"

namespace platform {
namespace {

struct Case {
  const char* name;
  double clock;       // the Mac's date, Unix seconds
  double hoursAgo;    // how long before it the date lies
  const char* start;  // what the text begins with
  const char* locale = "en_US";
};

class RelativeDates : public ::testing::TestWithParam<Case> {};

TEST_P(RelativeDates, DaysAreNamedAsTheyAreToTheMacsClock) {
  const Case& c = GetParam();
  base::Scheduler scheduler(base::Scheduler::Mode::virtualTime, base::Date::fromUnix(c.clock));
  const Calendar calendar("UTC", c.locale);
  const base::Date date = base::Date::now().adding(base::Seconds(-c.hoursAgo * 3600));
  const std::string text = calendar.relativeDateTime(date);
  EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
}

// 1797238800 is 2026-12-14 09:00 UTC; 1925024400 is 2031-01-01 09:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    Clocks, RelativeDates,
    ::testing::Values(Case{"EarlierToday", 1797238800, 8, "today"},
                      Case{"LateYesterday", 1797238800, 9.5, "yesterday"},
                      Case{"TenDaysAgo", 1797238800, 240, "Dec 4, 2026"},
                      Case{"TodayYearsAhead", 1925024400, 1, "today"},
                      Case{"YesterdayYearsAhead", 1925024400, 24, "yesterday"},
                      Case{"LastMonthYearsAhead", 1925024400, 24 * 31, "Dec 1, 2030"},
                      // Days without a name of their own are dates.
                      Case{"TwoDaysAgo", 1797238800, 47, "Dec 12, 2026, 10:00"},
                      Case{"TwoDaysAhead", 1797238800, -49, "Dec 16, 2026, 10:00"},
                      Case{"TwoDaysAgoInGerman", 1797238800, 47, "vorgestern, 10:00", "de_DE"},
                      Case{"TomorrowInFrench", 1797238800, -25, "demain, 10:00", "fr_FR"}),
    [](const auto& info) { return std::string(info.param.name); });

// A span is written in the largest calendar unit it holds, named where the
// locale has a name for it ("yesterday", "last week", "now").
TEST(RelativeTimeTest, TheLargestUnitOfTheSpanIsWrittenNamedWhereTheLocaleNamesIt) {
  struct Row {
    double secondsAgo;
    const char* locale;
    const char* text;
  };
  const base::Date now = base::Date::fromUnix(1797238800);  // 2026-12-14 09:00 UTC
  for (const Row& r : {Row{0, "en_US", "now"},
                       {59, "en_US", "59 seconds ago"},
                       {300, "en_US", "5 minutes ago"},
                       {2 * 3600 + 5, "en_US", "2 hours ago"},
                       {86400, "en_US", "yesterday"},
                       {3 * 86400, "en_US", "3 days ago"},
                       {8 * 86400, "en_US", "last week"},
                       {-2 * 3600, "en_US", "in 2 hours"},
                       {86400, "de_DE", "gestern"},
                       {300, "de_DE", "vor 5 Minuten"}}) {
    const Calendar calendar("UTC", r.locale);
    EXPECT_EQ(calendar.relativeTime(now.adding(base::Seconds(-r.secondsAgo)), now), r.text)
        << r.secondsAgo << " " << r.locale;
  }
}

TEST(ShortTimeTest, TheTimeOfDayIsWrittenInTheLocalesShortStyle) {
  // 1797260400 is 2026-12-14 15:00 UTC.
  const base::Date date = base::Date::fromUnix(1797260400);
  struct Row {
    const char* zone;
    const char* locale;
    std::string text;
  };
  for (const Row& row : {Row{"UTC", "de_DE", "15:00"}, Row{"Europe/Berlin", "de_DE", "16:00"},
                         Row{"UTC", "en_GB", "15:00"}, Row{"UTC", "en_US", "3:00\u202FPM"}}) {
    SCOPED_TRACE(std::string(row.zone) + " " + row.locale);
    std::string text = Calendar(row.zone, row.locale).shortTime(date);
    EXPECT_EQ(text, row.text);
  }
}

TEST(ShortTimeTest, OnlyLocalesThatICUKnowsAreTakenInTheirCanonicalForm) {
  struct Row {
    const char* given;
    std::optional<std::string> known;
  };
  for (const Row& row :
       {Row{"de_DE", "de_DE"}, Row{"de-DE", "de_DE"}, Row{"en", "en"}, Row{"xx_QQ", std::nullopt},
        Row{"", std::nullopt}, Row{"en US; rm -rf", std::nullopt}}) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(Calendar::knownLocale(row.given), row.known);
  }
}

TEST(TimeZoneTest, OnlyTimeZonesThatICUKnowsAreTaken) {
  struct Row {
    const char* given;
    std::optional<std::string> known;
  };
  for (const Row& row : {Row{"UTC", "UTC"}, Row{"Asia/Kolkata", "Asia/Kolkata"},
                         Row{"Europe/Berlin", "Europe/Berlin"}, Row{"Mars/Olympus", std::nullopt},
                         Row{"", std::nullopt}, Row{"GMT+5:30 x", std::nullopt}}) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(Calendar::knownTimeZone(row.given), row.known);
  }
}

}  // namespace
}  // namespace platform
