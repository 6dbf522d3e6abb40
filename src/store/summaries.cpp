// The range summaries: one statement each (store/summary_statements.h),
// whose rows are copied into records as the database yields them.
#include "store/summaries.h"

#include <functional>

#include "base/strings.h"
#include "store/db.h"
#include "store/store.h"
#include "store/summary_statements.h"

namespace kelvo::store {
namespace {

// The position of each name and format is the Bucket code, so both arrays must keep the enum's
// order; for example "dom" at index 2 is DayOfMonth, formatted with "%d".
constexpr std::string_view kBucketNames[] = {"hour", "dow", "dom", "month"};
constexpr std::string_view kBucketFormats[] = {"%H", "%w", "%d", "%m"};

using RowFn = std::function<void(const db::Stmt&)>;

// Runs `which` over [from, to) and hands every row to `onRow`. A failure
// before the first row is the query's, a later one the iteration's.
Result<> forEachRow(db::Pool& pool, Summary which, int64_t interval, Time from, Time to,
                    std::optional<Bucket> bucket, const RowFn& onRow) {
  // The statement carries the SQL, a label for error text, and the parameters its fragments need,
  // in the order the fragments appear in the WITH clause.
  const SummaryStatement& s = summaryStatement(which);
  std::string_view format;
  // Only the bucketed statements are built with a Format parameter, so for the whole-range
  // summaries the empty format is never bound.
  if (bucket) {
    auto f = bucketStrftime(*bucket);
    if (!f) return fail(std::move(f.error()));
    format = *f;
  }
  const std::string queryPrefix = "query " + std::string(s.label);

  auto c = pool.acquire();
  if (!c) return fail(wrap(std::move(c.error()), queryPrefix));
  auto st = (*c)->prepare(s.sql);
  if (!st) return fail(wrap(std::move(st.error()), queryPrefix));
  // Placeholders count from 1, so the pre-increment binds the first parameter at index 1; a ByApp
  // query, for example, binds From, To, From, To, Interval, From, To at indexes 1 to 7.
  int index = 0;
  for (SummaryParam p : s.params) {
    switch (p) {
      case SummaryParam::From: st->bindAt(++index, unixSeconds(from)); break;
      case SummaryParam::To: st->bindAt(++index, unixSeconds(to)); break;
      case SummaryParam::Interval: st->bindAt(++index, interval); break;
      case SummaryParam::Format: st->bindAt(++index, format); break;
    }
  }
  // `first` is true only for the first step, so a failure there is labelled "query …" and a
  // failure after rows have been handed over is labelled "iterate …".
  for (bool first = true;; first = false) {
    auto row = st->step();
    if (!row) return fail(wrap(std::move(row.error()), (first ? queryPrefix : "iterate " + std::string(s.label))));
    // A false step means the rows are exhausted; an empty result is a success that never calls
    // onRow.
    if (!*row) return {};
    // onRow reads the current row's columns from the statement before the next step replaces them.
    onRow(*st);
  }
}

template <typename Row>
Result<std::vector<Row>> collect(db::Pool& pool, Summary which, int64_t interval, Time from, Time to,
                                 std::optional<Bucket> bucket, Row (*read)(const db::Stmt&)) {
  std::vector<Row> rows;
  // Each row goes through `read` into the vector in the order of the statement's ORDER BY.
  KELVO_TRY(forEachRow(pool, which, interval, from, to, bucket, [&](const db::Stmt& st) { rows.push_back(read(st)); }));
  return rows;
}

// The column indexes follow the ByApp SELECT: name, category, tag, title, color, seconds.
AppSummary readApp(const db::Stmt& st) {
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.int64(5)};
}
// The columns are bkt, name, seconds; both the full and the residual bucket+app summaries use this
// reader.
BucketAppSummary readBucketApp(const db::Stmt& st) { return {st.int64(0), st.text(1), st.int64(2)}; }
// The columns are bkt, kind, name, the category or tag column, and seconds, as entityRows selects
// them.
BucketEntityCategorySummary readBucketEntityCategory(const db::Stmt& st) {
  return {st.int64(0), st.text(1), st.text(2), st.text(3), st.int64(4)};
}
BucketEntityTagSummary readBucketEntityTag(const db::Stmt& st) {
  return {st.int64(0), st.text(1), st.text(2), st.text(3), st.int64(4)};
}
TagSummary readTag(const db::Stmt& st) { return {st.text(0), st.int64(1)}; }
BucketTagSummary readBucketTag(const db::Stmt& st) { return {st.int64(0), st.text(1), st.int64(2)}; }
// The columns are tag, name, title, kind, seconds, in the order of the ByTagAndApp SELECT.
AppByTagSummary readAppByTag(const db::Stmt& st) {
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.int64(4)};
}
WebsiteSummary readWebsite(const db::Stmt& st) {
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.int64(5)};
}
BucketWebsiteSummary readBucketWebsite(const db::Stmt& st) { return {st.int64(0), st.text(1), st.int64(2)}; }

// The field of a category in a bucket's record; none for any other text.
int64_t* categoryField(BucketSummary& b, std::string_view category) {
  // The match is exact and case-sensitive; any other text returns null, and the caller then leaves
  // the record unchanged.
  if (category == "productive") return &b.Productive;
  if (category == "neutral") return &b.Neutral;
  if (category == "distracting") return &b.Distracting;
  if (category == "personal") return &b.Personal;
  return nullptr;
}

}  // namespace

// This is a linear scan, and the matching position becomes the enum value.
Result<Bucket> ParseBucket(std::string_view name) {
  for (size_t i = 0; i < std::size(kBucketNames); ++i)
    if (name == kBucketNames[i]) return static_cast<Bucket>(i);
  return fail("unknown bucket " + str::quote(name));
}

Result<std::string_view> bucketStrftime(Bucket bucket) {
  auto code = static_cast<int>(bucket);
  // Bucket is a scoped enum over int, so a cast value outside 0..3 can arrive here; this check
  // keeps it from indexing past kBucketFormats.
  if (code < 0 || code >= static_cast<int>(std::size(kBucketFormats)))
    return fail("unknown bucket " + std::to_string(code));
  return kBucketFormats[code];
}

Result<std::vector<AppSummary>> Store::SummaryByApp(Time from, Time to) {
  // Each summary passes the store's pool and intervalSeconds(), which the SQL multiplies by
  // pending sample counts to get seconds, and an empty bucket when the summary covers the whole
  // range.
  return collect(*db_, Summary::ByApp, intervalSeconds(), from, to, {}, readApp);
}

Result<std::vector<BucketAppSummary>> Store::SummaryByBucketAndApp(Time from, Time to, Bucket bucket) {
  return collect(*db_, Summary::ByBucketAndApp, intervalSeconds(), from, to, bucket, readBucketApp);
}

Result<std::vector<BucketAppSummary>> Store::SummaryByBucketAndAppResidual(Time from, Time to, Bucket bucket) {
  return collect(*db_, Summary::ByBucketAndAppResidual, intervalSeconds(), from, to, bucket, readBucketApp);
}

Result<std::vector<BucketEntityCategorySummary>> Store::SummaryByBucketEntityAndCategory(Time from, Time to,
                                                                                         Bucket bucket) {
  return collect(*db_, Summary::ByBucketEntityAndCategory, intervalSeconds(), from, to, bucket,
                 readBucketEntityCategory);
}

Result<std::vector<BucketEntityTagSummary>> Store::SummaryByBucketEntityAndTag(Time from, Time to, Bucket bucket) {
  return collect(*db_, Summary::ByBucketEntityAndTag, intervalSeconds(), from, to, bucket, readBucketEntityTag);
}

Result<std::vector<BucketSummary>> Store::SummaryByBucket(Time from, Time to, Bucket bucket) {
  // Rows come in ascending bucket order; a bucket whose only category is
  // unknown still appears, with zeros.
  std::vector<BucketSummary> buckets;
  // Rows are ordered by bkt, one per (bkt, category), so consecutive rows sharing a bkt fill one
  // record; for example, (9, productive, 600), (9, neutral, 120), (10, productive, 60) give {9:
  // Productive 600, Neutral 120} and {10: Productive 60}.
  KELVO_TRY(forEachRow(*db_, Summary::ByBucket, intervalSeconds(), from, to, bucket, [&](const db::Stmt& st) {
    int64_t b = st.int64(0);
    if (buckets.empty() || buckets.back().Bucket != b) buckets.push_back(BucketSummary{.Bucket = b});
    // The record was already pushed, so a category that categoryField does not know leaves that
    // bucket present with its fields still zero.
    if (int64_t* field = categoryField(buckets.back(), st.text(1))) *field = st.int64(2);
  }));
  return buckets;
}

Result<std::vector<TagSummary>> Store::SummaryByTag(Time from, Time to) {
  return collect(*db_, Summary::ByTag, intervalSeconds(), from, to, {}, readTag);
}

Result<std::vector<BucketTagSummary>> Store::SummaryByBucketAndTag(Time from, Time to, Bucket bucket) {
  return collect(*db_, Summary::ByBucketAndTag, intervalSeconds(), from, to, bucket, readBucketTag);
}

Result<std::vector<AppByTagSummary>> Store::SummaryByTagAndApp(Time from, Time to) {
  return collect(*db_, Summary::ByTagAndApp, intervalSeconds(), from, to, {}, readAppByTag);
}

Result<std::vector<WebsiteSummary>> Store::SummaryByWebsite(Time from, Time to) {
  return collect(*db_, Summary::ByWebsite, intervalSeconds(), from, to, {}, readWebsite);
}

Result<std::vector<BucketWebsiteSummary>> Store::SummaryByBucketAndWebsite(Time from, Time to, Bucket bucket) {
  return collect(*db_, Summary::ByBucketAndWebsite, intervalSeconds(), from, to, bucket, readBucketWebsite);
}

Result<std::map<std::string, int64_t>> Store::SummaryByCategoryRange(Time from, Time to) {
  std::map<std::string, int64_t> totals;
  KELVO_TRY(forEachRow(*db_, Summary::ByCategoryRange, intervalSeconds(), from, to, {}, [&](const db::Stmt& st) {
    // The map is keyed by the category text as the row gives it, and a row whose sum is NULL gets
    // no entry.
    if (!st.isNull(1)) totals[st.text(0)] = st.int64(1);
  }));
  return totals;
}

}  // namespace kelvo::store
