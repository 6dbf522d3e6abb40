// Diagnostic listings of the rows not yet rolled up: the newest samples and
// the time per application or website since a given moment. No category
// filter applies.
#include <functional>

#include "store/db.h"
#include "store/store.h"

namespace kelvo::store {
namespace {

// Runs `sql` with its arguments and hands each row to `onRow`. The statement
// failing before its first row is wrapped with `queryPrefix`; a later
// failure is returned as it is.
template <typename... A>
Result<> listRows(db::Pool& pool, std::string_view sql, std::string_view queryPrefix,
                  const std::function<void(const db::Stmt&)>& onRow, const A&... args) {
  auto c = pool.acquire();
  if (!c) return fail(wrap(std::move(c.error()), queryPrefix));
  auto st = (*c)->prepare(sql);
  if (!st) return fail(wrap(std::move(st.error()), queryPrefix));
  st->bind(args...);
  for (bool first = true;; first = false) {
    auto row = st->step();
    if (!row) return fail(first ? wrap(std::move(row.error()), queryPrefix) : std::move(row.error()));
    if (!*row) return {};
    onRow(*st);
  }
}

}  // namespace

Result<std::vector<RecentSampleRow>> Store::RecentSamples(int64_t limit) {
  std::vector<RecentSampleRow> rows;
  KELVO_TRY(listRows(
      *db_, "SELECT s.ts, a.name FROM samples s JOIN apps a ON a.id = s.app_id ORDER BY s.ts DESC LIMIT ?",
      "recent samples", [&](const db::Stmt& st) { rows.push_back({st.int64(0), st.text(1)}); }, limit));
  return rows;
}

Result<std::vector<RecentWebsiteSampleRow>> Store::RecentWebsiteSamples(int64_t limit) {
  std::vector<RecentWebsiteSampleRow> rows;
  KELVO_TRY(listRows(
      *db_,
      "SELECT ws.ts, w.host, a.name FROM website_samples ws JOIN websites w ON w.id = ws.website_id"
      " JOIN apps a ON a.id = ws.app_id ORDER BY ws.ts DESC LIMIT ?",
      "recent website samples",
      [&](const db::Stmt& st) { rows.push_back({st.int64(0), st.text(1), st.text(2)}); }, limit));
  return rows;
}

Result<std::vector<DebugTotalRow>> Store::RecentAppTotals(Time since) {
  std::vector<DebugTotalRow> rows;
  KELVO_TRY(listRows(
      *db_,
      "SELECT a.name, COUNT(*) * ? AS seconds FROM samples s JOIN apps a ON a.id = s.app_id WHERE s.ts >= ?"
      " GROUP BY a.name ORDER BY seconds DESC, a.name ASC",
      "recent app totals", [&](const db::Stmt& st) { rows.push_back({st.text(0), st.int64(1)}); },
      intervalSeconds(), unixSeconds(since)));
  return rows;
}

Result<std::vector<DebugTotalRow>> Store::RecentWebsiteTotals(Time since) {
  std::vector<DebugTotalRow> rows;
  KELVO_TRY(listRows(
      *db_,
      "SELECT w.host, COUNT(*) * ? AS seconds FROM website_samples ws JOIN websites w ON w.id = ws.website_id"
      " WHERE ws.ts >= ? GROUP BY w.host ORDER BY seconds DESC, w.host ASC",
      "recent website totals", [&](const db::Stmt& st) { rows.push_back({st.text(0), st.int64(1)}); },
      intervalSeconds(), unixSeconds(since)));
  return rows;
}

}  // namespace kelvo::store
