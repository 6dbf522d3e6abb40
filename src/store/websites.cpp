// The website list and website samples.
//
// The list is an allow-list of host rules: a page that no rule covers leaves
// no trace. Website time is always part of a browser's application time;
// the roll-up and the summaries subtract it from the browser's own time.
//
// `websiteIDs_` mirrors the table: `loadWebsiteCache` fills it, `AddWebsite`
// adds to it and `DeleteWebsite` removes from it, each after its commit.
// Rules are never renamed, so nothing else changes it. Matching works on a
// copy, never holding the lock; the app lock (taken by `appID`) and the
// website lock are never held together.
#include <algorithm>
#include <mutex>
#include <tuple>

#include "base/strings.h"
#include "store/db.h"
#include "store/patch.h"
#include "store/store.h"
#include "websiterules/rules.h"

namespace kelvo::store {
namespace {

// Children first: the foreign keys refuse to orphan a row.
constexpr std::string_view kDeleteWebsiteRows[] = {
    "DELETE FROM website_samples WHERE website_id = ?",
    "DELETE FROM website_hourly WHERE website_id = ?",
    "DELETE FROM websites WHERE id = ?",
};

// One website sample per slot: the first (website, application) pair of a
// ts wins, and a repeat of it is ignored by the unique index. A website
// sample claims part of its slot's application time and adds none, so the
// capacity test has no term of its own; it is dropped once the hour is full.
constexpr std::string_view kInsertWebsiteSample =
    "INSERT OR IGNORE INTO website_samples (ts, website_id, app_id) SELECT ?1, ?5, ?6"
    " WHERE NOT EXISTS (SELECT 1 FROM website_samples WHERE ts = ?1 AND NOT (website_id = ?5 AND app_id = ?6))"
    " AND ( (SELECT COALESCE(SUM(seconds), 0) FROM hourly WHERE hour_start = ?3)"
    " + (SELECT COALESCE(SUM(seconds), 0) FROM website_hourly WHERE hour_start = ?3)"
    " + (SELECT COUNT(*) FROM samples WHERE ts >= ?3 AND ts < ?3 + 3600) * ?4 <= 3600)";

Error websiteNotFound(std::string_view rule) { return wrap(Error(ErrNotFound), "website " + str::quote(rule)); }

bool anyField(const WebsiteChange& c) { return c.Category || c.Tag || c.Title || c.Color; }

}  // namespace

Result<> Store::loadWebsiteCache() {
  std::unordered_map<std::string, WebsiteEntry> rules;
  {
    auto c = db_->acquire();
    if (!c) return fail(wrap(std::move(c.error()), "select websites"));
    auto st = (*c)->prepare("SELECT id, host, created_at FROM websites");
    if (!st) return fail(wrap(std::move(st.error()), "select websites"));
    for (;;) {
      auto row = st->step();
      if (!row) return fail(wrap(std::move(row.error()), "iterate website rows"));
      if (!*row) break;
      rules[st->text(1)] = {st->int64(0), st->int64(2)};
    }
  }
  std::unique_lock lk(websiteMu_);
  websiteIDs_.swap(rules);
  return {};
}

Store::Allowlist Store::activeAllowlist() const {
  std::vector<std::tuple<int64_t, int64_t, std::string>> byAge;  // created_at, id, rule
  Allowlist list;
  {
    std::shared_lock lk(websiteMu_);
    byAge.reserve(websiteIDs_.size());
    for (const auto& [rule, e] : websiteIDs_) {
      byAge.emplace_back(e.createdAt, e.id, rule);
      list.ids.emplace(rule, e.id);
    }
  }
  // On a full tie the earlier rule wins, so the oldest rule comes first.
  std::ranges::sort(byAge);
  list.rules.reserve(byAge.size());
  for (auto& [created, id, rule] : byAge) list.rules.push_back(std::move(rule));
  return list;
}

Result<std::vector<Website>> Store::ListWebsites() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "query websites"));
  auto st = (*c)->prepare("SELECT host, category, tag, title, color FROM websites ORDER BY host");
  if (!st) return fail(wrap(std::move(st.error()), "query websites"));
  std::vector<Website> sites;
  for (;;) {
    auto row = st->step();
    if (!row) return fail(wrap(std::move(row.error()), "iterate websites"));
    if (!*row) return sites;
    sites.push_back(Website{st->text(0), st->text(1), st->text(2), st->text(3), st->text(4)});
  }
}

Result<> Store::AddWebsite(const std::string& rule, const WebsiteChange& change) {
  if (rule.empty()) return fail("host is required");
  KELVO_TRY(validateChange(change));

  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin add website tx"));
  db::Conn& c = tx->conn();
  // An existing row stays, with its old created_at.
  KELVO_TRY_WRAP(c.exec("INSERT OR IGNORE INTO websites (host, category, tag, title, color, created_at)"
                        " VALUES (?, 'neutral', '', '', '', ?)",
                        rule, unixSeconds(std::chrono::system_clock::now())),
                 "insert website");
  if (anyField(change)) {
    auto patch = Patch::of(c, change);
    if (!patch) return fail(std::move(patch.error()));
    KELVO_TRY_WRAP(patch->run(c, "websites", "host", rule), "apply website patch");
  }
  auto st = c.prepare("SELECT id, created_at FROM websites WHERE host = ?");
  if (!st) return fail(wrap(std::move(st.error()), "select website " + str::quote(rule)));
  auto row = st->bind(rule).step();
  if (!row) return fail(wrap(std::move(row.error()), "select website " + str::quote(rule)));
  if (!*row) return fail(wrap(Error(ErrNotFound), "select website " + str::quote(rule)));
  WebsiteEntry entry{st->int64(0), st->int64(1)};
  KELVO_TRY(tx->commit());

  std::unique_lock lk(websiteMu_);
  websiteIDs_[rule] = entry;
  return {};
}

Result<> Store::UpdateWebsite(const std::string& rule, const WebsiteChange& change) {
  if (!anyField(change)) return {};
  KELVO_TRY(validateChange(change));

  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin update website tx"));
  auto patch = Patch::of(tx->conn(), change);
  if (!patch) return fail(std::move(patch.error()));
  auto n = patch->run(tx->conn(), "websites", "host", rule);
  if (!n) return fail(wrap(std::move(n.error()), "update website"));
  if (*n == 0) return fail(websiteNotFound(rule));
  return tx->commit();
}

Result<> Store::DeleteWebsite(const std::string& rule) {
  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin delete website tx"));
  db::Conn& c = tx->conn();
  auto id = c.queryInt("SELECT id FROM websites WHERE host = ?", rule);
  if (!id) return fail(wrap(std::move(id.error()), "find website " + str::quote(rule)));
  if (!*id) return fail(websiteNotFound(rule));

  // Rolled-up application time had the website's time taken out; it goes
  // back to the browser. Pending samples need nothing: only website samples
  // that still exist are subtracted from them.
  struct Credit {
    int64_t hourStart, appId, seconds;
  };
  std::vector<Credit> credits;
  {
    auto st = c.prepare("SELECT hour_start, app_id, seconds FROM website_hourly WHERE website_id = ?");
    if (!st) return fail(wrap(std::move(st.error()), "query website_hourly"));
    st->bind(**id);
    for (;;) {
      auto row = st->step();
      if (!row) return fail(wrap(std::move(row.error()), "iterate website_hourly"));
      if (!*row) break;
      credits.push_back({st->int64(0), st->int64(1), st->int64(2)});
    }
  }
  for (const Credit& cr : credits)
    KELVO_TRY_WRAP(c.exec("UPDATE hourly SET seconds = seconds + ? WHERE hour_start = ? AND app_id = ?", cr.seconds,
                          cr.hourStart, cr.appId),
                   "credit hourly");
  for (std::string_view sql : kDeleteWebsiteRows)
    KELVO_TRY_WRAP(c.exec(sql, **id), "delete website (" + std::string(sql) + ")");
  KELVO_TRY(tx->commit());

  std::unique_lock lk(websiteMu_);
  websiteIDs_.erase(rule);
  return {};
}

Result<std::optional<int64_t>> Store::resolveFocusedAppID(Time t) {
  // The pending sample closest to t within one interval either way; the
  // later one on a tie.
  const int64_t w = intervalSeconds();
  const int64_t s = unixSeconds(t);
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "query recent app sample"));
  auto id = (*c)->queryInt("SELECT app_id FROM samples WHERE ts >= ? AND ts <= ? ORDER BY ABS(ts - ?) ASC, ts DESC LIMIT 1",
                           s - w, s + w, s);
  if (!id) return fail(wrap(std::move(id.error()), "query recent app sample"));
  return *id;
}

Result<bool> Store::validateBrowserAttribution(int64_t appId) {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "read is_browser"));
  auto flag = (*c)->queryInt("SELECT is_browser FROM apps WHERE id = ?", appId);
  if (!flag) return fail(wrap(std::move(flag.error()), "read is_browser"));
  return *flag == std::optional<int64_t>(1);
}

Result<> Store::RecordWebsiteSample(const WebsiteSample& s) {
  if (s.Host.empty()) return fail("website sample: Host is required");
  Allowlist list = activeAllowlist();
  std::string rule = websiterules::MatchWebsiteHost(s.Host, s.Path, list.rules);
  auto site = list.ids.find(rule);
  if (rule.empty() || site == list.ids.end()) return {};

  std::optional<int64_t> app;
  if (!s.FocusedApp.empty()) {
    auto id = appID(s.FocusedApp);
    if (!id) return fail(wrap(std::move(id.error()), "resolve focused app " + str::quote(s.FocusedApp)));
    app = *id;
  } else {
    auto id = resolveFocusedAppID(s.TS);
    if (!id) return fail(wrap(std::move(id.error()), "resolve focused app id"));
    if (!*id) return {};
    app = *id;
  }

  // Website time is only ever attributed to a browser.
  auto browser = validateBrowserAttribution(*app);
  if (!browser) return fail(wrap(std::move(browser.error()), "validate browser attribution"));
  if (!*browser) return {};

  int64_t ts = onSampleGrid(s.TS);
  int64_t hour = ts - ts % 3600;

  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "insert website sample"));
  KELVO_TRY_WRAP((*c)->exec(kInsertWebsiteSample, ts, db::Null{}, hour, intervalSeconds(), site->second, *app),
                 "insert website sample");
  return {};
}

}  // namespace kelvo::store
