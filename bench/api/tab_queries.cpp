/*
 * Runs in this process the store queries that one dashboard tab needs, keeping only failures and
 * discarding every result. The tab string selects groups of queries. "all" runs every group, plus
 * the registry lists and residual summary that only it asks for. An unknown tab name matches no
 * group, so it runs nothing and succeeds.
 */
#include "tab_queries.h"

#include <algorithm>
#include <chrono>

namespace kelvo::bench {
namespace {

// Reduces a Result<T> to Result<>, keeping the error and dropping the value, so each query fits
// KELVO_TRY.
template <typename T>
Result<> ran(Result<T> r) {
  if (!r) return fail(std::move(r.error()));
  return {};
}

}  // namespace

Result<> runTabQueries(store::Store& db, std::string_view tab, store::Time from, store::Time to, store::Bucket bucket,
                       std::chrono::nanoseconds activeThreshold) {
  const bool all = tab == "all";
  // True for "all" or when tab is one of `tabs`.
  auto shows = [&](std::initializer_list<std::string_view> tabs) {
    return all || std::find(tabs.begin(), tabs.end(), tab) != tabs.end();
  };
  if (shows({"apps"})) {
    KELVO_TRY(ran(db.SummaryByApp(from, to)));
    KELVO_TRY(ran(db.SummaryByBucketAndApp(from, to, bucket)));
  }
  if (all) {
    KELVO_TRY(ran(db.ListApps()));
    KELVO_TRY(ran(db.AppFocusTotalsByName()));
    KELVO_TRY(ran(db.SummaryByBucketAndAppResidual(from, to, bucket)));
    KELVO_TRY(ran(db.ListWebsites()));
    KELVO_TRY(ran(db.ListTagColors()));
  }
  if (shows({"overview", "categories"})) {
    KELVO_TRY(ran(db.SummaryByBucket(from, to, bucket)));
    KELVO_TRY(ran(db.SummaryByBucketEntityAndCategory(from, to, bucket)));
  }
  if (shows({"tags"})) {
    KELVO_TRY(ran(db.SummaryByBucketEntityAndTag(from, to, bucket)));
    KELVO_TRY(ran(db.SummaryByTag(from, to)));
    KELVO_TRY(ran(db.SummaryByBucketAndTag(from, to, bucket)));
    KELVO_TRY(ran(db.SummaryByTagAndApp(from, to)));
  }
  if (shows({"websites"})) {
    KELVO_TRY(ran(db.SummaryByWebsite(from, to)));
    KELVO_TRY(ran(db.SummaryByBucketAndWebsite(from, to, bucket)));
  }
  if (shows({"overview"})) {
    // Goals at the range's last second when the range has passed.
    store::Time now = std::chrono::system_clock::now();
    // A range that starts after now is evaluated at its first second. std::clamp needs from <= to
    // - 1 s, so the range must be at least a second long.
    store::Time at = std::clamp(now, from, to - std::chrono::seconds(1));
    KELVO_TRY(ran(db.EvaluateGoalsAt(at, now)));
    auto settings = db.GetNotifySettings();
    if (!settings) return fail(std::move(settings.error()));
    // ActivityState runs only when notifications are on and at least one of the activity or break
    // reminders is enabled.
    if (settings->Enabled && (settings->ActivityEnabled || settings->BreakEnabled))
      KELVO_TRY(ran(db.ActivityState(now, activeThreshold)));
  }
  return {};
}

}  // namespace kelvo::bench
