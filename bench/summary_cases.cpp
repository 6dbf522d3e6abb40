// Every summary over the dashboard's four ranges, beside the sqlite3 shell
// running the very same statement on the same file.
#include <functional>

#include "cases.h"
#include "history/ranges.h"
#include "measure.h"
#include "sqlite_shell.h"
#include "store/summary_statements.h"

namespace kelvo::bench {
namespace {

using store::Bucket;
using store::Store;
using store::Summary;
using store::Time;

// Turns a result holding any sized container into its row count and passes an error on unchanged.
// Only size() is read, so the rows are dropped once they are counted.
template <typename T>
Result<int64_t> rowsOf(Result<T> r) {
  if (!r) return fail(std::move(r.error()));
  return static_cast<int64_t>(r->size());
}

using Call = std::function<Result<int64_t>(Store&, Time, Time, Bucket)>;

// The store's method for each statement.
Call callOf(Summary s) {
  // Each case wraps one store method in the common Call signature. The summaries without a bucket
  // (ByApp, ByTag, ByTagAndApp, ByWebsite, ByCategoryRange) take the range's bucket and ignore it.
  switch (s) {
    case Summary::ByApp: return [](Store& st, Time f, Time t, Bucket) { return rowsOf(st.SummaryByApp(f, t)); };
    case Summary::ByBucketAndApp:
      return [](Store& st, Time f, Time t, Bucket b) { return rowsOf(st.SummaryByBucketAndApp(f, t, b)); };
    case Summary::ByBucketAndAppResidual:
      return [](Store& st, Time f, Time t, Bucket b) { return rowsOf(st.SummaryByBucketAndAppResidual(f, t, b)); };
    case Summary::ByBucketEntityAndCategory:
      return [](Store& st, Time f, Time t, Bucket b) { return rowsOf(st.SummaryByBucketEntityAndCategory(f, t, b)); };
    case Summary::ByBucketEntityAndTag:
      return [](Store& st, Time f, Time t, Bucket b) { return rowsOf(st.SummaryByBucketEntityAndTag(f, t, b)); };
    case Summary::ByBucket:
      return [](Store& st, Time f, Time t, Bucket b) { return rowsOf(st.SummaryByBucket(f, t, b)); };
    case Summary::ByTag: return [](Store& st, Time f, Time t, Bucket) { return rowsOf(st.SummaryByTag(f, t)); };
    case Summary::ByBucketAndTag:
      return [](Store& st, Time f, Time t, Bucket b) { return rowsOf(st.SummaryByBucketAndTag(f, t, b)); };
    case Summary::ByTagAndApp:
      return [](Store& st, Time f, Time t, Bucket) { return rowsOf(st.SummaryByTagAndApp(f, t)); };
    case Summary::ByWebsite:
      return [](Store& st, Time f, Time t, Bucket) { return rowsOf(st.SummaryByWebsite(f, t)); };
    case Summary::ByBucketAndWebsite:
      return [](Store& st, Time f, Time t, Bucket b) { return rowsOf(st.SummaryByBucketAndWebsite(f, t, b)); };
    case Summary::ByCategoryRange:
      return [](Store& st, Time f, Time t, Bucket) { return rowsOf(st.SummaryByCategoryRange(f, t)); };
  }
  // A value that no case lists ends up here and yields an empty function.
  return {};
}

// The array is indexed by the enum's numeric value. Each Summary enumerator's value must therefore
// equal the position of its name here, and a new enumerator needs its name in the matching slot.
const char* nameOf(Summary s) {
  constexpr const char* names[] = {
      "SummaryByApp",         "SummaryByBucketAndApp", "SummaryByBucketAndAppResidual",
      "SummaryByBucketEntityAndCategory", "SummaryByBucketEntityAndTag", "SummaryByBucket",
      "SummaryByTag",         "SummaryByBucketAndTag", "SummaryByTagAndApp",
      "SummaryByWebsite",     "SummaryByBucketAndWebsite", "SummaryByCategoryRange",
  };
  return names[static_cast<size_t>(s)];
}

// The values the statement's parameters take for the range.
std::vector<ShellValue> shellParams(const store::SummaryStatement& s, const DashboardRange& r, int64_t interval) {
  // Values come out in the order of s.params, one for each entry. A parameter listed twice gets
  // two values.
  std::vector<ShellValue> values;
  for (store::SummaryParam p : s.params) {
    switch (p) {
      case store::SummaryParam::From: values.emplace_back(r.from); break;
      case store::SummaryParam::To: values.emplace_back(r.to); break;
      case store::SummaryParam::Interval: values.emplace_back(interval); break;
      // The format is dereferenced without a check, so bucketStrftime must give a pattern for
      // every bucket that a dashboard range carries.
      case store::SummaryParam::Format: values.emplace_back(std::string(*store::bucketStrftime(r.bucket))); break;
    }
  }
  return values;
}

}  // namespace

Result<std::vector<Figure>> benchSummaries(const Bench& b) {
  SqliteShell shell(b.historyPath, b.workDir);
  // Whole seconds, because duration_cast truncates: an interval of 1500 ms gives 1.
  const int64_t interval = std::chrono::duration_cast<std::chrono::seconds>(b.history.SampleInterval()).count();
  std::vector<Figure> figures;
  // The range loop is outer and the statement loop inner. The figures therefore come out grouped
  // by range, in summaryStatements() order within each range.
  const auto ranges = dashboardRanges(b.facts.end);
  for (const DashboardRange& r : ranges) {
    for (const store::SummaryStatement& s : store::summaryStatements()) {
      const Call call = callOf(s.summary);
      Figure f{.name = nameOf(s.summary), .range = r.name};
      // measure may run the lambda several times, since it reports runs per batch. Each run
      // overwrites f.rows, so the latest count is the one kept.
      auto timing = measure([&]() -> Result<> {
        auto rows = call(b.history, store::fromUnixSeconds(r.from), store::fromUnixSeconds(r.to), r.bucket);
        if (!rows) return fail(std::move(rows.error()));
        f.rows = *rows;
        return {};
      });
      // The first failing statement ends the whole bench with its name attached. No partial list
      // of figures is returned.
      if (!timing) return fail(wrap(std::move(timing.error()), f.name));
      f.oursMs = timing->ms;

      // The shell gets the same range as plain unix seconds, while the store call got them as Time
      // through fromUnixSeconds.
      const auto params = shellParams(s, r, interval);
      // The pivot folds the categories of a bucket into one record.
      if (s.summary != Summary::ByBucket) {
        auto shellRows = shell.rowCount(s.sql, params);
        if (!shellRows) return fail(wrap(std::move(shellRows.error()), f.name + " in sqlite3"));
        // A differing row count is only noted on the figure. The timing comparison still goes
        // ahead.
        if (*shellRows != f.rows) f.note = "sqlite3 gave " + std::to_string(*shellRows) + " rows";
      }
      // The shell is timed with the batch size that measure chose for our call, so the two per-run
      // figures cover the same number of runs.
      auto shellMs = shell.perRunMs(s.sql, params, timing->runsPerBatch);
      if (!shellMs) return fail(wrap(std::move(shellMs.error()), f.name + " in sqlite3"));
      f.shellMs = *shellMs;
      figures.push_back(std::move(f));
    }
  }

  // This query takes no range, so it is measured once under "all" and has no sqlite3 comparison.
  // Its shellMs is left at its default.
  Figure focus{.name = "AppFocusTotalsByName", .range = "all"};
  auto focusTiming = measure([&]() -> Result<> {
    auto totals = b.history.AppFocusTotalsByName();
    if (!totals) return fail(std::move(totals.error()));
    focus.rows = static_cast<int64_t>(totals->size());
    return {};
  });
  if (!focusTiming) return fail(wrap(std::move(focusTiming.error()), focus.name));
  focus.oursMs = focusTiming->ms;
  figures.push_back(std::move(focus));

  return figures;
}

}  // namespace kelvo::bench
