/*
 * Exercises the local-time calendar helpers under the zone named by a Zone object held for each
 * test: localMidnight, toLocal, startOfDayLocal, periodStart and nextPeriodStart are checked
 * across daylight-saving shifts, a skipped midnight, Sunday-started weeks, month and year
 * rollover, and an unknown period name.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include "support/zone.h"

namespace kelvo::calendar {
namespace {

using testing::Zone;

// 2024-03-10: US clocks jump from 02:00 to 03:00; 2024-11-03 they fall back.
TEST(Calendar, DaysAcrossDaylightSavingChanges) {
  Zone z("America/New_York");
  int64_t mar10 = localMidnight(2024, 3, 10);
  EXPECT_EQ(mar10, 1710046800);  // 05:00 UTC
  // A daily period ends at the next local midnight rather than 86400 seconds later, so the
  // spring-forward day lasts 23 hours and the fall-back day 25.
  EXPECT_EQ(nextPeriodStart("daily", mar10) - mar10, 23 * 3600);
  int64_t nov3 = localMidnight(2024, 11, 3);
  EXPECT_EQ(nextPeriodStart("daily", nov3) - nov3, 25 * 3600);
  // Twenty hours after the fall-back midnight is still November 3 locally, because that day has 25
  // hours.
  EXPECT_EQ(startOfDayLocal(nov3 + 20 * 3600), nov3);
}

// Santiago's clocks went from 2024-09-08 00:00 straight to 01:00: the day
// starts at 01:00 local, the moment of the change.
TEST(Calendar, SkippedMidnightStartsTheDayAtTheChange) {
  Zone z("America/Santiago");
  int64_t start = localMidnight(2024, 9, 8);
  LocalTime l = toLocal(start);
  EXPECT_EQ(l.date, (Date{2024, 9, 8}));
  EXPECT_EQ(l.hour, 1);
  // One second before the change already belongs to the previous date.
  EXPECT_EQ(toLocal(start - 1).date, (Date{2024, 9, 7}));
  EXPECT_EQ(nextPeriodStart("daily", localMidnight(2024, 9, 7)), start);
}

TEST(Calendar, WeeksStartOnSundayAndMonthsRollOver) {
  Zone z("Asia/Kolkata");  // +05:30
  // June 15, 2024 is a Saturday, so its week began on Sunday June 9 and the next one starts June
  // 16.
  int64_t satEvening = localMidnight(2024, 6, 15) + 20 * 3600;  // Saturday
  int64_t sunday = localMidnight(2024, 6, 9);
  EXPECT_EQ(*periodStart("weekly", satEvening), sunday);
  EXPECT_EQ(*periodStart("weekly", sunday + 5), sunday) << "a Sunday starts its own week";
  EXPECT_EQ(nextPeriodStart("weekly", sunday), localMidnight(2024, 6, 16));
  EXPECT_EQ(*periodStart("monthly", satEvening), localMidnight(2024, 6, 1));
  EXPECT_EQ(nextPeriodStart("monthly", localMidnight(2024, 12, 1)), localMidnight(2025, 1, 1));
  // Out-of-range fields roll forward instead of failing: day 30 of February 2024 becomes March 1,
  // and month 13 becomes January of the next year.
  EXPECT_EQ(localMidnight(2024, 2, 30), localMidnight(2024, 3, 1)) << "day 30 of a leap February rolls over";
  EXPECT_EQ(localMidnight(2024, 13, 1), localMidnight(2025, 1, 1));
  EXPECT_EQ(toLocal(localMidnight(2024, 6, 1)).hour, 0);
  auto bad = periodStart("hourly", 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "unknown period \"hourly\"");
  // Unlike periodStart, which reports an unknown period as an error, nextPeriodStart hands back
  // its input unchanged.
  EXPECT_EQ(nextPeriodStart("hourly", 42), 42);
}

}  // namespace
}  // namespace kelvo::calendar
