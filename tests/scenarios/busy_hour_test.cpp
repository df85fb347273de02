// A shortened busy hour on the built-in desk (bench/busy_hour.h; the bench
// runs the whole hour): once the first minutes have filled the program's
// caches, further busy minutes add little to the live heap. What still grows
// is the clipboard history (two entries a minute, up to its 200) and the
// simulated Mac's own records (its log up to its latest 1000 entries); a
// table or cache that kept what every minute brings (a window's picture
// alone is over 6 MB) goes far beyond.

#include <gtest/gtest.h>

#include "busy_hour.h"

namespace strandle {
namespace {

constexpr int kFillMinutes = 2;
constexpr int kMeasuredMinutes = 4;
constexpr std::size_t kAllowedPerMinute = 512 * 1024;

TEST(BusyHourTest, BusyMinutesAfterTheFirstLeaveTheHeapNearlyWhereItWas) {
  busy::BusyDesk desk;
  for (int m = 0; m < kFillMinutes; ++m) desk.runMinute();
  const auto filled = busy::memoryNow();
  for (int m = 0; m < kMeasuredMinutes; ++m) desk.runMinute();
  const auto end = busy::memoryNow();
  for (const auto& e : desk.errors()) ADD_FAILURE() << e;
  EXPECT_LE(end.heap, filled.heap + kMeasuredMinutes * kAllowedPerMinute)
      << "live heap after the fill: " << filled.heap << " bytes, at the end: " << end.heap;
}

}  // namespace
}  // namespace strandle
