#include "store/summary_statements.h"

#include <cassert>

namespace kelvo::store {
namespace {

using enum SummaryParam;

struct Fragment {
  std::string_view name;
  std::string_view sql;
  std::vector<SummaryParam> params;
};

// ---- The building blocks, each defined once.

// Full application time: rolled-up application and website hours, and
// pending samples grouped by their UTC hour.
const Fragment kPastAppFull{
    "past_app_full",
    "SELECT hour_start AS ts, app_id, seconds FROM hourly WHERE hour_start >= ? AND hour_start < ?"
    " UNION ALL SELECT hour_start AS ts, app_id, seconds FROM website_hourly WHERE hour_start >= ? AND hour_start < ?",
    {From, To, From, To}};
const Fragment kCurrentAppFull{
    "current_app_full",
    "SELECT (ts / 3600) * 3600 AS ts, app_id, COUNT(*) * ? AS seconds FROM samples WHERE ts >= ? AND ts < ?"
    " GROUP BY (ts / 3600) * 3600, app_id",
    {Interval, From, To}};
const Fragment kAppFull{"app_full", "SELECT * FROM past_app_full UNION ALL SELECT * FROM current_app_full", {}};

// Residual application time: pending samples minus the pending website
// samples seen in the same application and UTC hour, never below 0.
const Fragment kPastAppSeconds{
    "past_app_seconds", "SELECT hour_start AS ts, app_id, seconds FROM hourly WHERE hour_start >= ? AND hour_start < ?",
    {From, To}};
const Fragment kCurrentAppSecondsRaw{
    "current_app_seconds_raw",
    "SELECT (ts / 3600) * 3600 AS h, app_id, COUNT(*) * ? AS app_secs FROM samples WHERE ts >= ? AND ts < ?"
    " GROUP BY h, app_id",
    {Interval, From, To}};
const Fragment kCurrentWebSecondsByApp{
    "current_web_seconds_by_app",
    "SELECT (ts / 3600) * 3600 AS h, app_id, COUNT(*) * ? AS web_secs FROM website_samples WHERE ts >= ? AND ts < ?"
    " GROUP BY h, app_id",
    {Interval, From, To}};
const Fragment kCurrentAppSeconds{
    "current_app_seconds",
    "SELECT a.h AS ts, a.app_id, MAX(0, a.app_secs - COALESCE(w.web_secs, 0)) AS seconds"
    " FROM current_app_seconds_raw a LEFT JOIN current_web_seconds_by_app w ON w.h = a.h AND w.app_id = a.app_id",
    {}};
const Fragment kTsSeconds{"ts_seconds", "SELECT * FROM past_app_seconds UNION ALL SELECT * FROM current_app_seconds",
                          {}};

// Website time: rolled-up hours, and each pending website sample at its own ts.
const Fragment kPastWebsiteSeconds{
    "past_website_seconds",
    "SELECT hour_start AS ts, website_id, seconds FROM website_hourly WHERE hour_start >= ? AND hour_start < ?",
    {From, To}};
const Fragment kCurrentWebsiteSeconds{
    "current_website_seconds", "SELECT ts, website_id, ? AS seconds FROM website_samples WHERE ts >= ? AND ts < ?",
    {Interval, From, To}};
const Fragment kWebsiteTsSeconds{
    "website_ts_seconds",
    "SELECT hour_start AS ts, website_id, seconds FROM website_hourly WHERE hour_start >= ? AND hour_start < ?"
    " UNION ALL SELECT ts, website_id, ? AS seconds FROM website_samples WHERE ts >= ? AND ts < ?",
    {From, To, Interval, From, To}};

// Attributed time: residual application time under the application's
// category and tag, website time under the website's.
const Fragment kAttributed{
    "attributed",
    "SELECT c.ts, a.category, a.tag, c.seconds"
    " FROM ( SELECT * FROM past_app_seconds UNION ALL SELECT * FROM current_app_seconds ) c"
    " JOIN apps a ON a.id = c.app_id WHERE a.category != 'ignore'"
    " UNION ALL SELECT c.ts, w.category, w.tag, c.seconds"
    " FROM ( SELECT * FROM past_website_seconds UNION ALL SELECT * FROM current_website_seconds ) c"
    " JOIN websites w ON w.id = c.website_id WHERE w.category != 'ignore'",
    {}};

// Per entity (application or website), with its category or tag.
Fragment entitySeconds(std::string_view sql) { return {"entity_seconds", sql, {}}; }
const Fragment kEntityCategorySeconds = entitySeconds(
    "SELECT c.ts, 'app' AS kind, a.name AS name, a.category AS category, c.seconds"
    " FROM ts_seconds c JOIN apps a ON a.id = c.app_id WHERE a.category != 'ignore' AND c.seconds > 0"
    " UNION ALL SELECT c.ts, 'website' AS kind, w.host AS name, w.category AS category, c.seconds"
    " FROM ( SELECT * FROM past_website_seconds UNION ALL SELECT * FROM current_website_seconds ) c"
    " JOIN websites w ON w.id = c.website_id WHERE w.category != 'ignore'");
const Fragment kEntityTagSeconds = entitySeconds(
    "SELECT c.ts, 'app' AS kind, a.name AS name, a.tag AS tag, c.seconds"
    " FROM ts_seconds c JOIN apps a ON a.id = c.app_id WHERE a.category != 'ignore' AND c.seconds > 0"
    " UNION ALL SELECT c.ts, 'website' AS kind, w.host AS name, w.tag AS tag, c.seconds"
    " FROM ( SELECT * FROM past_website_seconds UNION ALL SELECT * FROM current_website_seconds ) c"
    " JOIN websites w ON w.id = c.website_id WHERE w.category != 'ignore'");

const Fragment kAppContrib{
    "app_contrib",
    "SELECT a.tag, a.name AS name, a.title AS title, 'app' AS kind, SUM(c.seconds) AS seconds"
    " FROM ( SELECT * FROM past_app_seconds UNION ALL SELECT * FROM current_app_seconds ) c"
    " JOIN apps a ON a.id = c.app_id WHERE a.category != 'ignore' GROUP BY a.tag, a.id",
    {}};
const Fragment kWebsiteContrib{
    "website_contrib",
    "SELECT w.tag, w.host AS name, w.title AS title, 'website' AS kind, SUM(c.seconds) AS seconds"
    " FROM ( SELECT * FROM past_website_seconds UNION ALL SELECT * FROM current_website_seconds ) c"
    " JOIN websites w ON w.id = c.website_id WHERE w.category != 'ignore' GROUP BY w.tag, w.id",
    {}};

// ---- The clauses.

using Clause = std::vector<const Fragment*>;

const Clause kFull{&kPastAppFull, &kCurrentAppFull, &kAppFull};
const Clause kResidual{&kPastAppSeconds, &kCurrentAppSecondsRaw, &kCurrentWebSecondsByApp, &kCurrentAppSeconds,
                       &kTsSeconds};
const Clause kAttributedClause{&kPastAppSeconds,     &kCurrentAppSecondsRaw,   &kCurrentWebSecondsByApp,
                               &kCurrentAppSeconds,  &kPastWebsiteSeconds,     &kCurrentWebsiteSeconds,
                               &kAttributed};
const Clause kWebsite{&kWebsiteTsSeconds};

Clause plus(Clause clause, std::initializer_list<const Fragment*> more) {
  clause.insert(clause.end(), more);
  return clause;
}

// The bucket of a row: the local time of its ts, formatted with the
// bucket's strftime format, which is bound last.
constexpr std::string_view kBucketOf = "CAST(strftime(?, ts, 'unixepoch', 'localtime') AS INTEGER) AS bkt";
constexpr std::string_view kBucketOfC = "CAST(strftime(?, c.ts, 'unixepoch', 'localtime') AS INTEGER) AS bkt";

SummaryStatement plain(Summary s, std::string_view label, const Clause& clause, std::string_view select) {
  SummaryStatement st{s, label, "WITH ", {}};
  for (size_t i = 0; i < clause.size(); ++i) {
    if (i > 0) st.sql += ", ";
    st.sql += clause[i]->name;
    st.sql += " AS ( ";
    st.sql += clause[i]->sql;
    st.sql += " )";
    st.params.insert(st.params.end(), clause[i]->params.begin(), clause[i]->params.end());
  }
  st.sql += " ";
  st.sql += select;
  return st;
}

SummaryStatement byBucket(Summary s, std::string_view label, const Clause& clause, std::string_view bucketExpr,
                          std::string_view rest) {
  SummaryStatement st = plain(s, label, clause, "SELECT " + std::string(bucketExpr) + std::string(rest));
  st.params.push_back(Format);
  return st;
}

std::vector<SummaryStatement> buildAll() {
  using S = Summary;
  const Clause residualEntities = plus(kResidual, {&kPastWebsiteSeconds, &kCurrentWebsiteSeconds});
  std::vector<SummaryStatement> all{
      plain(S::ByApp, "summary by app", kFull,
            "SELECT a.name, a.category, a.tag, a.title, a.color, SUM(c.seconds) AS seconds FROM app_full c"
            " JOIN apps a ON a.id = c.app_id WHERE a.category != 'ignore' GROUP BY a.id ORDER BY seconds DESC"),
      byBucket(S::ByBucketAndApp, "summary by bucket+app", kFull, kBucketOfC,
           ", a.name, SUM(c.seconds) AS seconds FROM app_full c JOIN apps a ON a.id = c.app_id"
           " WHERE a.category != 'ignore' GROUP BY bkt, a.id ORDER BY bkt, seconds DESC"),
      byBucket(S::ByBucketAndAppResidual, "residual summary by bucket+app", kResidual, kBucketOfC,
           ", a.name, SUM(c.seconds) AS seconds FROM ts_seconds c JOIN apps a ON a.id = c.app_id"
           " WHERE a.category != 'ignore' GROUP BY bkt, a.id HAVING SUM(c.seconds) > 0 ORDER BY bkt, seconds DESC"),
      byBucket(S::ByBucketEntityAndCategory, "summary by bucket+entity+category",
           plus(residualEntities, {&kEntityCategorySeconds}), kBucketOf,
           ", kind, name, category, SUM(seconds) AS seconds FROM entity_seconds"
           " GROUP BY bkt, kind, name, category HAVING SUM(seconds) > 0 ORDER BY bkt, seconds DESC"),
      byBucket(S::ByBucketEntityAndTag, "summary by bucket+entity+tag", plus(residualEntities, {&kEntityTagSeconds}),
           kBucketOf,
           ", kind, name, tag, SUM(seconds) AS seconds FROM entity_seconds"
           " GROUP BY bkt, kind, name, tag HAVING SUM(seconds) > 0 ORDER BY bkt, seconds DESC"),
      byBucket(S::ByBucket, "summary by bucket", kAttributedClause, kBucketOf,
           ", category, SUM(seconds) AS seconds FROM attributed GROUP BY bkt, category ORDER BY bkt"),
      plain(S::ByTag, "summary by tag", kAttributedClause,
            "SELECT tag, SUM(seconds) AS seconds FROM attributed GROUP BY tag ORDER BY seconds DESC"),
      byBucket(S::ByBucketAndTag, "summary by bucket+tag", kAttributedClause, kBucketOf,
           ", tag, SUM(seconds) AS seconds FROM attributed GROUP BY bkt, tag ORDER BY bkt, seconds DESC"),
      plain(S::ByTagAndApp, "summary by tag+app", plus(kAttributedClause, {&kAppContrib, &kWebsiteContrib}),
            "SELECT tag, name, title, kind, seconds FROM app_contrib WHERE seconds > 0"
            " UNION ALL SELECT tag, name, title, kind, seconds FROM website_contrib WHERE seconds > 0"
            " ORDER BY tag, seconds DESC"),
      plain(S::ByWebsite, "summary by website", kWebsite,
            "SELECT w.host, w.category, w.tag, w.title, w.color, SUM(c.seconds) AS seconds FROM website_ts_seconds c"
            " JOIN websites w ON w.id = c.website_id WHERE w.category != 'ignore' GROUP BY w.id ORDER BY seconds DESC"),
      byBucket(S::ByBucketAndWebsite, "summary by bucket+website", kWebsite, kBucketOfC,
           ", w.host, SUM(c.seconds) AS seconds FROM website_ts_seconds c JOIN websites w ON w.id = c.website_id"
           " WHERE w.category != 'ignore' GROUP BY bkt, w.id ORDER BY bkt, seconds DESC"),
      plain(S::ByCategoryRange, "summary by category range", kAttributedClause,
            "SELECT category, SUM(seconds) FROM attributed GROUP BY category"),
  };
  for (size_t i = 0; i < all.size(); ++i) assert(static_cast<size_t>(all[i].summary) == i);
  return all;
}

const std::vector<SummaryStatement>& table() {
  static const std::vector<SummaryStatement> all = buildAll();
  return all;
}

}  // namespace

const SummaryStatement& summaryStatement(Summary s) { return table()[static_cast<size_t>(s)]; }

std::span<const SummaryStatement> summaryStatements() { return table(); }

}  // namespace kelvo::store
