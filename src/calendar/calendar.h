// The local calendar: days, weeks (from Sunday) and months in the
// computer's time zone, as Unix seconds.
//
// A local day can last 23 or 25 hours across a daylight-saving change, and
// in some zones a change skips midnight itself; the start of such a day is
// then the first instant that carries its date. Built on the C library's
// zone rules (localtime_r, mktime), which follow TZ.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace kelvo::calendar {

struct Date {
  int year, month, day;  // month 1-12
  auto operator<=>(const Date&) const = default;
};

struct LocalTime {
  Date date;
  int hour, minute, second;
  int weekday;  // Sunday = 0
};

LocalTime toLocal(int64_t unixSeconds);

// The first instant of (y, m, d) after normalising the date, so day 32 or
// month 13 roll over.
int64_t localMidnight(int year, int month, int day);

int64_t startOfDayLocal(int64_t t);
int64_t startOfWeekSundayLocal(int64_t t);
int64_t startOfMonthLocal(int64_t t);

// "daily", "weekly", "monthly"; another text fails with "unknown period %q".
Result<int64_t> periodStart(std::string_view period, int64_t t);
// The start of the following period; another text returns `start`.
int64_t nextPeriodStart(std::string_view period, int64_t start);

}  // namespace kelvo::calendar
