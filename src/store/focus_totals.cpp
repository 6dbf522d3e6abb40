// Every application's full time over the whole history, and the recent part
// of it: since the start of the seventh most recent local day with activity.
#include <limits>
#include <set>

#include "calendar/calendar.h"
#include "store/db.h"
#include "store/store.h"

namespace kelvo::store {
namespace {

constexpr int kRecentActiveDays = 7;

// Pending samples count at their own ts, past rows at their hour start; both
// sums come out of one pass. Categories are not consulted.
constexpr std::string_view kFocusTotals =
    "WITH all_app_seconds AS ("
    " SELECT app_id, hour_start AS ts, seconds FROM hourly WHERE hour_start >= ?2"
    " UNION ALL SELECT app_id, hour_start AS ts, seconds FROM website_hourly WHERE hour_start >= ?2"
    " UNION ALL SELECT app_id, ts, ?1 AS seconds FROM samples WHERE ts >= ?2 ),"
    " totals AS ( SELECT app_id, SUM(seconds) AS lifetime, SUM(CASE WHEN ts >= ?3 THEN seconds ELSE 0 END) AS recent"
    " FROM all_app_seconds GROUP BY app_id )"
    " SELECT a.name, COALESCE(t.lifetime, 0), COALESCE(t.recent, 0) FROM apps a LEFT JOIN totals t ON t.app_id = a.id";

// Reads the next hour of a newest-first statement; empty at its end.
Result<std::optional<int64_t>> nextHour(db::Stmt& st, std::string_view scanPrefix) {
  auto row = st.step();
  if (!row) return fail(wrap(std::move(row.error()), scanPrefix));
  if (!*row) return std::optional<int64_t>();
  return std::optional<int64_t>(st.int64(0));
}

// The start of the oldest of the (up to seven) most recent local days with
// a pending sample or a rolled-up hour at or after `lowerBound`; the largest
// time when there is none, so that nothing counts as recent. Stops reading
// as soon as seven days are known.
Result<int64_t> recentActivityFloor(db::Conn& conn, int64_t lowerBound) {
  auto samples = conn.prepare("SELECT DISTINCT (ts / 3600) * 3600 FROM samples WHERE ts >= ? ORDER BY 1 DESC");
  if (!samples) return fail(wrap(std::move(samples.error()), "query sample hours"));
  samples->bind(lowerBound);
  auto hourly = conn.prepare("SELECT DISTINCT hour_start FROM hourly WHERE hour_start >= ? ORDER BY hour_start DESC");
  if (!hourly) return fail(wrap(std::move(hourly.error()), "query active hours"));
  hourly->bind(lowerBound);

  std::set<calendar::Date> seen;
  int64_t floor = std::numeric_limits<int64_t>::max();
  auto visit = [&](int64_t hour) {
    if (seen.insert(calendar::toLocal(hour).date).second) floor = calendar::startOfDayLocal(hour);
    return seen.size() >= kRecentActiveDays;
  };

  // Merge the two newest-first sequences.
  auto sampleHour = nextHour(*samples, "scan sample hour");
  if (!sampleHour) return fail(std::move(sampleHour.error()));
  for (;;) {
    auto h = nextHour(*hourly, "scan active hour");
    if (!h) return fail(std::move(h.error()));
    while (*sampleHour && (!*h || **sampleHour >= **h)) {
      if (visit(**sampleHour)) return floor;
      sampleHour = nextHour(*samples, "scan sample hour");
      if (!sampleHour) return fail(std::move(sampleHour.error()));
    }
    if (!*h) return floor;
    if (visit(**h)) return floor;
  }
}

}  // namespace

Result<std::map<std::string, AppFocusTotals>> Store::AppFocusTotalsByName() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "query app focus totals"));
  auto floor = recentActivityFloor(**c, 0);
  if (!floor) return fail(std::move(floor.error()));

  auto st = (*c)->prepare(kFocusTotals);
  if (!st) return fail(wrap(std::move(st.error()), "query app focus totals"));
  st->bind(intervalSeconds(), int64_t{0}, *floor);
  std::map<std::string, AppFocusTotals> totals;
  for (bool first = true;; first = false) {
    auto row = st->step();
    if (!row) return fail(wrap(std::move(row.error()), first ? "query app focus totals" : "iterate app focus totals"));
    if (!*row) return totals;
    totals[st->text(0)] = AppFocusTotals{st->int64(1), st->int64(2)};
  }
}

}  // namespace kelvo::store
