// Rectangles behave as the window server's do, the two coordinate systems
// convert into each other, and dates keep the Mac's reference date.

#include <gtest/gtest.h>

#include "base/geometry.h"
#include "base/log.h"
#include "base/scheduler.h"

namespace base {
namespace {

TEST(GeometryTest, IntersectionOfDisjointRectanglesIsNull) {
  const Rect a(0, 0, 10, 10), b(20, 20, 5, 5);
  EXPECT_TRUE(a.intersection(b).isNull());
  EXPECT_FALSE(a.intersects(b));
  EXPECT_EQ(a.intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
  EXPECT_EQ(a.unionWith(Rect::null()), a);
  EXPECT_EQ(Rect(0.4, 0.6, 1.2, 1.0).integral(), Rect(0, 0, 2, 2));
}

TEST(GeometryTest, FlipConvertsBetweenTopLeftAndBottomLeftOrigins) {
  // A 72-point bar along the bottom of a 1512 x 982 main display.
  const Rect screen(0, 0, 1512, 72);
  const Rect global = flipped(screen, 982);
  EXPECT_EQ(global, Rect(0, 910, 1512, 72));
  EXPECT_EQ(flipped(global, 982), screen);
  EXPECT_EQ(flipped(Point{10, 0}, 982), (Point{10, 982}));
}

TEST(DateTest, ParsesAndFormatsIsoDates) {
  Date d;
  ASSERT_TRUE(Date::parseISO8601("2001-01-01T00:00:00Z", d));
  EXPECT_DOUBLE_EQ(d.sinceReferenceDate, 0);
  ASSERT_TRUE(Date::parseISO8601("2026-12-01T10:00:00Z", d));
  EXPECT_EQ(d.iso8601(), "2026-12-01T10:00:00Z");
  EXPECT_EQ(formatLogStamp(d.adding(0.25s)), "12-01 10:00:00.250");
  EXPECT_FALSE(Date::parseISO8601("yesterday", d));
}

TEST(LogTest, EntriesGoToTheInstalledSinkWithTheirDateAndThread) {
  Scheduler scheduler;
  auto sink = std::make_shared<MemoryLogSink>();
  scheduler.setLogSink(sink);
  Logger log("com.tarnell.Morvane", "DockStore");
  log.notice("model built");
  ASSERT_EQ(sink->entries().size(), 1u);
  EXPECT_EQ(sink->entries()[0].category, "DockStore");
  EXPECT_EQ(sink->entries()[0].thread, "main");
  EXPECT_EQ(sink->entries()[0].date, scheduler.date());
}

}  // namespace
}  // namespace base
