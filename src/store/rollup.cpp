// The hourly roll-up: raw samples older than the previous hour become
// per-hour totals.
//
// An application's full time in an hour is its `hourly` seconds plus its
// `website_hourly` seconds plus its pending samples; `hourly` holds only the
// part not spent on a tracked website. The statements run in a fixed order
// in one transaction: the carve must see the website samples and the raw
// samples the fold is about to take, and both deletes come last. A failure
// anywhere leaves every raw row for the next attempt.
#include <mutex>
#include <vector>

#include "base/duration.h"
#include "base/log.h"
#include "base/ticker.h"
#include "store/db.h"
#include "store/store.h"

namespace kelvo::store {
namespace {

// Website samples that arrived after their application's hour was already
// rolled up: their time is about to move into website_hourly, so it leaves
// hourly now, floored at 0. The bound on hour_start only narrows the scan.
constexpr std::string_view kCarveLateWebsiteTime =
    "UPDATE hourly SET seconds = MAX(0, seconds - ("
    " SELECT COUNT(*) * ?1 FROM website_samples w WHERE w.ts < ?2 AND w.ts >= hourly.hour_start"
    " AND w.ts < hourly.hour_start + 3600 AND w.app_id = hourly.app_id))"
    " WHERE hourly.hour_start >= (SELECT MIN(ts) FROM website_samples WHERE ts < ?2) / 3600 * 3600"
    " AND EXISTS ( SELECT 1 FROM website_samples w WHERE w.ts < ?2 AND w.ts >= hourly.hour_start"
    " AND w.ts < hourly.hour_start + 3600 AND w.app_id = hourly.app_id)"
    " AND NOT EXISTS ( SELECT 1 FROM samples s WHERE s.ts < ?2 AND s.ts >= hourly.hour_start"
    " AND s.ts < hourly.hour_start + 3600 AND s.app_id = hourly.app_id)";

// Application time less the time of its website samples in the same hour.
constexpr std::string_view kFoldSamples =
    "INSERT INTO hourly (hour_start, app_id, seconds)"
    " SELECT raw.h AS hour_start, raw.a AS app_id, MAX(0, raw.app_secs - COALESCE(web.web_secs, 0)) AS seconds"
    " FROM ( SELECT (ts / 3600) * 3600 AS h, app_id AS a, COUNT(*) * ? AS app_secs FROM samples"
    " WHERE ts < ? GROUP BY h, a ) raw"
    " LEFT JOIN ( SELECT (ts / 3600) * 3600 AS h, app_id AS a, COUNT(*) * ? AS web_secs FROM website_samples"
    " WHERE ts < ? GROUP BY h, a ) web ON web.h = raw.h AND web.a = raw.a"
    " ON CONFLICT(hour_start, app_id) DO UPDATE SET seconds = hourly.seconds + excluded.seconds";

constexpr std::string_view kFoldWebsiteSamples =
    "INSERT INTO website_hourly (hour_start, website_id, app_id, seconds)"
    " SELECT (ts / 3600) * 3600 AS hour_start, website_id, app_id, COUNT(*) * ? AS seconds"
    " FROM website_samples WHERE ts < ? GROUP BY hour_start, website_id, app_id"
    " ON CONFLICT(hour_start, website_id, app_id) DO UPDATE SET seconds = website_hourly.seconds + excluded.seconds";

// The samples about to be folded, newest first, for the streak to remember.
Result<std::vector<int64_t>> samplesBefore(db::Conn& c, int64_t cutoff) {
  auto st = c.prepare("SELECT ts FROM samples WHERE ts < ? ORDER BY ts DESC");
  if (!st) return fail(std::move(st.error()));
  st->bind(cutoff);
  std::vector<int64_t> ts;
  for (;;) {
    auto row = st->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return ts;
    ts.push_back(st->int64(0));
  }
}

}  // namespace

Result<int64_t> Store::RollupOnce(Time now) {
  const int64_t iv = std::chrono::duration_cast<std::chrono::seconds>(opts_.SampleInterval).count();
  if (iv <= 0) return fail("sample interval must be positive, got " + formatDuration(opts_.SampleInterval));
  // The current and the previous hour stay raw.
  const int64_t n = unixSeconds(now);
  const int64_t cutoff = n - n % 3600 - 3600;

  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin"));
  db::Conn& c = tx->conn();
  auto folding = samplesBefore(c, cutoff);
  if (!folding) return fail(wrap(std::move(folding.error()), "read samples to fold"));
  KELVO_TRY_WRAP(c.exec(kCarveLateWebsiteTime, iv, cutoff), "carve late website time");
  KELVO_TRY_WRAP(c.exec(kFoldSamples, iv, cutoff, iv, cutoff), "insert hourly");
  KELVO_TRY_WRAP(c.exec(kFoldWebsiteSamples, iv, cutoff), "insert website_hourly");
  auto merged = c.exec("DELETE FROM samples WHERE ts < ?", cutoff);
  if (!merged) return fail(wrap(std::move(merged.error()), "delete samples"));
  KELVO_TRY_WRAP(c.exec("DELETE FROM website_samples WHERE ts < ?", cutoff), "delete website_samples");
  {
    std::unique_lock lk(streakMu_);
    KELVO_TRY_WRAP(tx->commit(), "commit");
    if (!folding->empty()) folded_ = FoldedRun::fold(*folding, folded_);
  }
  std::unique_lock lk(lastRollupMu_);
  lastRollup_ = std::chrono::system_clock::now();
  return *merged;
}

void Store::RollupLoop(std::stop_token stop, Duration period) {
  const log::Logger logger = log::component("rollup");
  auto rollup = [&](std::string_view stage) {
    auto merged = RollupOnce(std::chrono::system_clock::now());
    if (!merged)
      logger.error("rollup failed", {{"stage", stage}, {"err", merged.error()}});
    else if (*merged > 0)
      logger.info("rollup committed", {{"samples_merged", *merged}});
  };
  rollup("initial");
  Ticker ticker(period);
  while (ticker.wait(stop)) rollup("periodic");
}

}  // namespace kelvo::store
