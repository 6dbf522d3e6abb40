/*
 * Builds the dashboard's four ranges for a history's end: day, week and month from the calendar's
 * period holding the last second, and the year from local January 1 to the next.
 */
#include "history/ranges.h"

#include "calendar/calendar.h"

namespace kelvo::bench {

std::array<DashboardRange, 4> dashboardRanges(int64_t end) {
  using store::Bucket;
  // The end is exclusive, so its previous second decides every period.
  const int64_t last = end - 1;
  auto period = [&](std::string name, std::string_view p, Bucket b) {
    int64_t from = *calendar::periodStart(p, last);
    return DashboardRange{std::move(name), from, calendar::nextPeriodStart(p, from), b};
  };
  const int year = calendar::toLocal(last).date.year;
  return {period("day", "daily", Bucket::Hour), period("week", "weekly", Bucket::DayOfWeek),
          period("month", "monthly", Bucket::DayOfMonth),
          DashboardRange{"year", calendar::localMidnight(year, 1, 1), calendar::localMidnight(year + 1, 1, 1),
                         Bucket::Month}};
}

}  // namespace kelvo::bench
