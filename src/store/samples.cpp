// Recording foreground samples and reading the activity they show.
#include <mutex>

#include "base/strings.h"
#include "store/db.h"
#include "store/store.h"

namespace kelvo::store {
namespace {

// One slot of the sample grid holds at most one sample, whatever its
// application, and an hour never holds more than 3600 tracked seconds:
// rolled-up application and website time plus pending samples plus this one.
constexpr std::string_view kInsertSample =
    "INSERT INTO samples (ts, app_id) SELECT ?1, ?2"
    " WHERE NOT EXISTS (SELECT 1 FROM samples WHERE ts = ?1)"
    " AND ( (SELECT COALESCE(SUM(seconds), 0) FROM hourly WHERE hour_start = ?3)"
    " + (SELECT COALESCE(SUM(seconds), 0) FROM website_hourly WHERE hour_start = ?3)"
    " + (SELECT COUNT(*) FROM samples WHERE ts >= ?3 AND ts < ?3 + 3600) * ?4"
    " + ?4 <= 3600)";

Result<std::optional<int64_t>> newestSample(db::Conn& c) {
  auto ts = c.queryInt("SELECT MAX(ts) FROM samples");
  if (!ts) return fail(wrap(std::move(ts.error()), "query last sample ts"));
  return *ts;
}

}  // namespace

int64_t Store::onSampleGrid(Time t) const {
  int64_t iv = std::chrono::duration_cast<std::chrono::seconds>(opts_.SampleInterval).count();
  int64_t ts = unixSeconds(t);
  if (iv > 1) ts -= ts % iv;
  return ts;
}

Result<> Store::Record(const Sample& s) {
  if (s.App.empty()) return fail("sample: App is required");
  auto id = appID(s.App);
  if (!id) return fail(wrap(std::move(id.error()), "app id for " + str::quote(s.App)));

  int64_t ts = onSampleGrid(s.TS);
  int64_t hour = ts - ts % 3600;

  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "insert sample"));
  KELVO_TRY_WRAP((*c)->exec(kInsertSample, ts, *id, hour, intervalSeconds()), "insert sample");
  return {};
}

Result<std::optional<Time>> Store::LastSampleTime() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "query last sample ts"));
  auto ts = newestSample(**c);
  if (!ts) return fail(std::move(ts.error()));
  if (!*ts) return std::optional<Time>();
  return std::optional<Time>(fromUnixSeconds(**ts));
}

Result<store::ActivityState> Store::ActivityState(Time now, Duration gap) {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "query last sample ts"));
  // After leasing: a roll-up waits for this lock while holding a connection.
  std::shared_lock lk(streakMu_);

  // Only pending samples count: rolled-up hours never make the user active.
  auto last = newestSample(**c);
  if (!last) return fail(std::move(last.error()));
  if (!*last || now - fromUnixSeconds(**last) > gap) return store::ActivityState{};

  // Walk back from the newest sample while neighbours are at most g apart.
  const int64_t g = std::chrono::duration_cast<std::chrono::seconds>(gap).count();
  const int64_t newest = **last;
  int64_t start = newest;
  bool brokeOff = false;
  auto st = (*c)->prepare("SELECT ts FROM samples WHERE ts <= ? ORDER BY ts DESC");
  if (!st) return fail(wrap(std::move(st.error()), "scan samples for streak"));
  st->bind(unixSeconds(now));
  for (bool first = true;; first = false) {
    auto row = st->step();
    if (!row) return fail(wrap(std::move(row.error()), "rows iter"));
    if (!*row) break;
    if (first) continue;
    int64_t t = st->int64(0);
    if (start - t > g) {
      brokeOff = true;
      break;
    }
    start = t;
  }
  // A run that reaches back to the oldest pending sample goes on into the
  // samples the roll-up folded away, unless a hole wider than g lies between.
  if (!brokeOff && folded_ && folded_->newest() < start && start - folded_->newest() <= g)
    start = folded_->startWithin(g);
  return store::ActivityState{true, newest - start};
}

Result<std::optional<Time>> Store::OldestActivity() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "oldest activity"));
  auto t = (*c)->queryInt(
      "SELECT MIN(t) FROM (SELECT MIN(ts) AS t FROM samples UNION ALL SELECT MIN(hour_start) FROM hourly)");
  if (!t) return fail(wrap(std::move(t.error()), "oldest activity"));
  if (!*t || **t <= 0) return std::optional<Time>();
  return std::optional<Time>(fromUnixSeconds(**t));
}

}  // namespace kelvo::store
