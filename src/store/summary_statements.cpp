#include "store/summary_statements.h"

#include <cassert>

namespace kelvo::store {
namespace {

using enum SummaryParam;

struct Fragment {
  std::string name;
  std::string sql;
  std::vector<SummaryParam> params;
};

// ---- The three views of time, each defined once.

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

// Website time: rolled-up hours, and each pending website sample at its own
// ts.
const Fragment kPastWebsiteSeconds{
    "past_website_seconds",
    "SELECT hour_start AS ts, website_id, seconds FROM website_hourly WHERE hour_start >= ? AND hour_start < ?",
    {From, To}};
const Fragment kCurrentWebsiteSeconds{
    "current_website_seconds", "SELECT ts, website_id, ? AS seconds FROM website_samples WHERE ts >= ? AND ts < ?",
    {Interval, From, To}};
const Fragment kWebsiteTsSeconds{
    "website_ts_seconds", "SELECT * FROM past_website_seconds UNION ALL SELECT * FROM current_website_seconds", {}};

// ---- Sums per entity.
//
// Time is summed per application or website (and bucket) before the entity
// is joined for its name, category and tag: the join and the grouping then
// handle one row per entity instead of one per hour, which makes a year's
// summary about twice as fast as classifying every hour first, with the
// same totals. The bucket of a row is the local time of its ts formatted
// with the bucket's strftime format; pending application samples carry
// their UTC hour, pending website samples their own ts.

constexpr std::string_view kBucketOfTs = "CAST(strftime(?, ts, 'unixepoch', 'localtime') AS INTEGER) AS bkt";

enum class Per { Entity, BucketAndEntity };

Fragment sums(std::string name, std::string_view source, std::string_view id, Per per) {
  const std::string idCol(id), from(source);
  if (per == Per::Entity)
    return {std::move(name), "SELECT " + idCol + ", SUM(seconds) AS seconds FROM " + from + " GROUP BY " + idCol, {}};
  return {std::move(name),
          "SELECT " + std::string(kBucketOfTs) + ", " + idCol + ", SUM(seconds) AS seconds FROM " + from +
              " GROUP BY bkt, " + idCol,
          {Format}};
}

Fragment appFullSums(Per per) { return sums("app_full_sums", "app_full", "app_id", per); }
Fragment appSums(Per per) { return sums("app_sums", "ts_seconds", "app_id", per); }
Fragment websiteSums(Per per) { return sums("website_sums", "website_ts_seconds", "website_id", per); }

// Attributed time: residual application time under the application's
// category and tag, website time under the website's; ignored entities are
// left out.
Fragment attributed(Per per) {
  const std::string bkt = per == Per::BucketAndEntity ? "s.bkt AS bkt, " : "";
  return {"attributed",
          "SELECT " + bkt + "a.category, a.tag, s.seconds FROM app_sums s JOIN apps a ON a.id = s.app_id"
          " WHERE a.category != 'ignore'"
          " UNION ALL SELECT " + bkt + "w.category, w.tag, s.seconds FROM website_sums s"
          " JOIN websites w ON w.id = s.website_id WHERE w.category != 'ignore'",
          {}};
}

// ---- The clauses.

using Clause = std::vector<Fragment>;

Clause join(std::initializer_list<Clause> parts) {
  Clause all;
  for (const Clause& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const Clause kFull{kPastAppFull, kCurrentAppFull, kAppFull};
const Clause kResidual{kPastAppSeconds, kCurrentAppSecondsRaw, kCurrentWebSecondsByApp, kCurrentAppSeconds,
                       kTsSeconds};
const Clause kWebsite{kPastWebsiteSeconds, kCurrentWebsiteSeconds, kWebsiteTsSeconds};

Clause entities(Per per) { return join({kResidual, kWebsite, {appSums(per), websiteSums(per)}}); }
Clause attributedClause(Per per) { return join({entities(per), {attributed(per)}}); }

SummaryStatement make(Summary s, std::string_view label, const Clause& clause, std::string_view select) {
  SummaryStatement st{s, label, "WITH ", {}};
  for (size_t i = 0; i < clause.size(); ++i) {
    if (i > 0) st.sql += ", ";
    st.sql += clause[i].name + " AS ( " + clause[i].sql + " )";
    st.params.insert(st.params.end(), clause[i].params.begin(), clause[i].params.end());
  }
  st.sql += " ";
  st.sql += select;
  return st;
}

// Applications and websites side by side, one row per (bucket, entity)
// with time, with the entity's `column` (category or tag).
std::string entityRows(std::string_view column) {
  const std::string c(column);
  return "SELECT s.bkt, 'app' AS kind, a.name AS name, a." + c + " AS " + c +
         ", s.seconds FROM app_sums s JOIN apps a ON a.id = s.app_id WHERE a.category != 'ignore' AND s.seconds > 0"
         " UNION ALL SELECT s.bkt, 'website', w.host, w." + c +
         ", s.seconds FROM website_sums s JOIN websites w ON w.id = s.website_id"
         " WHERE w.category != 'ignore' AND s.seconds > 0 ORDER BY 1, 5 DESC";
}

std::vector<SummaryStatement> buildAll() {
  using S = Summary;
  constexpr Per E = Per::Entity, B = Per::BucketAndEntity;
  std::vector<SummaryStatement> all{
      make(S::ByApp, "summary by app", join({kFull, {appFullSums(E)}}),
           "SELECT a.name, a.category, a.tag, a.title, a.color, s.seconds FROM app_full_sums s"
           " JOIN apps a ON a.id = s.app_id WHERE a.category != 'ignore' ORDER BY s.seconds DESC"),
      make(S::ByBucketAndApp, "summary by bucket+app", join({kFull, {appFullSums(B)}}),
           "SELECT s.bkt, a.name, s.seconds FROM app_full_sums s JOIN apps a ON a.id = s.app_id"
           " WHERE a.category != 'ignore' ORDER BY s.bkt, s.seconds DESC"),
      make(S::ByBucketAndAppResidual, "residual summary by bucket+app", join({kResidual, {appSums(B)}}),
           "SELECT s.bkt, a.name, s.seconds FROM app_sums s JOIN apps a ON a.id = s.app_id"
           " WHERE a.category != 'ignore' AND s.seconds > 0 ORDER BY s.bkt, s.seconds DESC"),
      make(S::ByBucketEntityAndCategory, "summary by bucket+entity+category", entities(B), entityRows("category")),
      make(S::ByBucketEntityAndTag, "summary by bucket+entity+tag", entities(B), entityRows("tag")),
      make(S::ByBucket, "summary by bucket", attributedClause(B),
           "SELECT bkt, category, SUM(seconds) AS seconds FROM attributed GROUP BY bkt, category ORDER BY bkt"),
      make(S::ByTag, "summary by tag", attributedClause(E),
           "SELECT tag, SUM(seconds) AS seconds FROM attributed GROUP BY tag ORDER BY seconds DESC"),
      make(S::ByBucketAndTag, "summary by bucket+tag", attributedClause(B),
           "SELECT bkt, tag, SUM(seconds) AS seconds FROM attributed GROUP BY bkt, tag ORDER BY bkt, seconds DESC"),
      make(S::ByTagAndApp, "summary by tag+app", entities(E),
           "SELECT a.tag, a.name, a.title, 'app' AS kind, s.seconds FROM app_sums s JOIN apps a ON a.id = s.app_id"
           " WHERE a.category != 'ignore' AND s.seconds > 0"
           " UNION ALL SELECT w.tag, w.host, w.title, 'website', s.seconds FROM website_sums s"
           " JOIN websites w ON w.id = s.website_id WHERE w.category != 'ignore' AND s.seconds > 0"
           " ORDER BY 1, 5 DESC"),
      make(S::ByWebsite, "summary by website", join({kWebsite, {websiteSums(E)}}),
           "SELECT w.host, w.category, w.tag, w.title, w.color, s.seconds FROM website_sums s"
           " JOIN websites w ON w.id = s.website_id WHERE w.category != 'ignore' ORDER BY s.seconds DESC"),
      make(S::ByBucketAndWebsite, "summary by bucket+website", join({kWebsite, {websiteSums(B)}}),
           "SELECT s.bkt, w.host, s.seconds FROM website_sums s JOIN websites w ON w.id = s.website_id"
           " WHERE w.category != 'ignore' ORDER BY s.bkt, s.seconds DESC"),
      make(S::ByCategoryRange, "summary by category range", attributedClause(E),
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
