// Opening and closing the store, and its health figures.
#include "store/store.h"

#include <algorithm>
#include <mutex>

#include "store/connection.h"
#include "store/db.h"
#include "store/schema.h"

namespace kelvo::store {

// floor, unlike duration_cast, also rounds down before the epoch: -0.5 s gives -1, not 0.
int64_t unixSeconds(Time t) {
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

// Round-trips whole seconds; fromUnixSeconds(unixSeconds(t)) drops the fraction of t.
Time fromUnixSeconds(int64_t s) { return Time(std::chrono::seconds(s)); }

Store::Store(std::string path, Options opts, std::unique_ptr<db::Pool> pool)
    : path_(std::move(path)), opts_(opts), db_(std::move(pool)) {}

Store::~Store() { (void)Close(); }

Result<std::unique_ptr<Store>> Store::Open(const std::string& path, Options opts) {
  auto pool = std::make_unique<db::Pool>(path, kMaxConnections, connectionSettings());
  // The first lease opens the file and applies the settings.
  if (auto ping = pool->acquire(); !ping) return fail(wrap(std::move(ping.error()), "ping"));

  std::unique_ptr<Store> s(new Store(path, opts, std::move(pool)));
  // On any failure below, the store's destructor closes the pool.
  KELVO_TRY_WRAP(migrate(*s->db_), "migrate");
  // Comes after migrate because the stored timings are read from the meta table, which version 1
  // creates. It replaces opts_ timings before the caches load.
  s->loadStoredTimings();
  KELVO_TRY_WRAP(s->loadAppCache(), "load app cache");
  KELVO_TRY_WRAP(s->loadWebsiteCache(), "load website cache");
  return s;
}

Result<> Store::Close() { return db_->close(); }

int64_t Store::intervalSeconds() const {
  // A sub-second interval casts to 0 and is raised to 1, so at 500 ms each sample counts as 1 s;
  // at 2.9 s it counts as 2 s.
  return std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(opts_.SampleInterval).count());
}

Result<store::Stats> Store::Stats() {
  store::Stats st;
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "user_version"));

  auto version = (*c)->queryInt("PRAGMA user_version");
  if (!version) return fail(wrap(std::move(version.error()), "user_version"));
  st.SchemaVersion = version->value_or(0);

  struct Count {
    std::string_view sql;
    // A reference into st, so each copy the loop below makes still writes the matching Stats
    // field.
    int64_t& into;
  };
  for (auto [sql, into] : {Count{"SELECT COUNT(*) FROM apps", st.Apps},
                           Count{"SELECT COUNT(*) FROM hourly", st.HourlyRows},
                           Count{"SELECT COUNT(*) FROM samples", st.SamplesPendingRollup}}) {
    auto n = (*c)->queryInt(sql);
    if (!n) return fail(wrap(std::move(n.error()), "count"));
    into = n->value_or(0);
  }

  // An hourly row counts as its last second: hour 7200 gives 10799. With both tables empty the MAX
  // is NULL and LastSampleTS stays empty.
  auto last = (*c)->queryInt(
      "SELECT MAX(t) FROM (SELECT MAX(ts) AS t FROM samples"
      " UNION ALL SELECT MAX(hour_start + 3600 - 1) FROM hourly)");
  if (!last) return fail(wrap(std::move(last.error()), "last_sample_ts"));
  st.LastSampleTS = *last;

  // lastRollup_ is set only by a RollupOnce that committed, so LastRollupTS is absent until the
  // first such roll-up since Open.
  std::shared_lock lk(lastRollupMu_);
  if (lastRollup_) st.LastRollupTS = unixSeconds(*lastRollup_);
  return st;
}

}  // namespace kelvo::store
