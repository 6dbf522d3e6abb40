#include "calendar/calendar.h"

#include <ctime>

#include "base/strings.h"

namespace kelvo::calendar {
namespace {

// The calendar date of 12:00 on a possibly out-of-range (y, m, d): noon
// exists on every date in every zone, so mktime normalises it safely.
std::pair<Date, int64_t> normalisedNoon(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  int64_t noon = static_cast<int64_t>(std::mktime(&tm));
  return {Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, noon};
}

}  // namespace

LocalTime toLocal(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalTime{Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, tm.tm_hour, tm.tm_min, tm.tm_sec,
                   tm.tm_wday};
}

int64_t localMidnight(int year, int month, int day) {
  auto [date, noon] = normalisedNoon(year, month, day);
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_isdst = -1;
  int64_t midnight = static_cast<int64_t>(std::mktime(&tm));
  LocalTime at = toLocal(midnight);
  if (at.date == date && at.hour == 0 && at.minute == 0 && at.second == 0 && toLocal(midnight - 1).date < date)
    return midnight;
  // Midnight was skipped or repeated: the day starts at the first instant
  // that carries its date. No day is longer than 26 hours before its noon.
  int64_t lo = noon - 26 * 3600, hi = noon;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (toLocal(mid).date < date) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

int64_t startOfDayLocal(int64_t t) {
  Date d = toLocal(t).date;
  return localMidnight(d.year, d.month, d.day);
}

int64_t startOfWeekSundayLocal(int64_t t) {
  LocalTime l = toLocal(t);
  return localMidnight(l.date.year, l.date.month, l.date.day - l.weekday);
}

int64_t startOfMonthLocal(int64_t t) {
  Date d = toLocal(t).date;
  return localMidnight(d.year, d.month, 1);
}

Result<int64_t> periodStart(std::string_view period, int64_t t) {
  if (period == "daily") return startOfDayLocal(t);
  if (period == "weekly") return startOfWeekSundayLocal(t);
  if (period == "monthly") return startOfMonthLocal(t);
  return fail("unknown period " + str::quote(period));
}

int64_t nextPeriodStart(std::string_view period, int64_t start) {
  Date d = toLocal(start).date;
  if (period == "daily") return localMidnight(d.year, d.month, d.day + 1);
  if (period == "weekly") return localMidnight(d.year, d.month, d.day + 7);
  if (period == "monthly") return localMidnight(d.year, d.month + 1, 1);
  return start;
}

}  // namespace kelvo::calendar
