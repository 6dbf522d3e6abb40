/*
 * Builds one dashboard tab's response members. readsOf lists a Read for each member the tab shows,
 * as decided by kMembers through shows; dashboardMembers runs those reads as jobs on at most three
 * workers, each job filling its own Read's outcome slot. It then checks the outcomes in readsOf's
 * order and returns the first failure. Otherwise it copies the results into a JSON object in
 * kMembers order and leaves out any null value. A member therefore needs both a row in kMembers
 * and a read in readsOf to appear.
 */
#include "api/dashboard_members.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <thread>
#include <vector>

#include "api/dto.h"
#include "base/parallel.h"
#include "base/strings.h"

namespace kelvo::api {

namespace json = boost::json;

namespace {

using enum DashboardTab;

// At most three reads at once: the pool holds four connections, and one
// stays free for the sampler's writes.
unsigned readWorkers() { return std::clamp(std::thread::hardware_concurrency(), 1u, 3u); }

// The response's members in order, with the tabs that show each.
struct MemberTabs {
  std::string_view name;
  std::initializer_list<DashboardTab> tabs;
};
// An empty tab list means the member is sent only for the all tab, since shows accepts every
// listed member for All.
const MemberTabs kMembers[] = {
    {"summary", {Apps}},
    {"apps", {}},
    {"buckets", {Overview, Categories}},
    {"app_buckets", {Apps}},
    {"app_residual_buckets", {}},
    {"entity_category_buckets", {Overview, Categories}},
    {"entity_tag_buckets", {Tags}},
    {"tag_summary", {Tags}},
    {"tag_buckets", {Tags}},
    {"tag_apps", {Tags}},
    {"website_summary", {Websites}},
    {"websites", {}},
    {"website_buckets", {Websites}},
    {"tag_colors", {}},
    {"goals", {Overview}},
    {"reminders", {Overview}},
};

// Scans kMembers linearly. A name missing from the table is never shown, not even for All.
bool shows(DashboardTab tab, std::string_view member) {
  for (const MemberTabs& m : kMembers)
    if (m.name == member) return tab == All || std::find(m.tabs.begin(), m.tabs.end(), tab) != m.tabs.end();
  return false;
}

// Turns a store read into its JSON array, or passes the store's error on unchanged.
template <typename T>
Result<json::value> listOf(Result<std::vector<T>> rows) {
  if (!rows) return fail(std::move(rows.error()));
  return json::value(dtoList(*rows));
}

// Present while notifications and at least one kind of reminder are on;
// null otherwise.
Result<json::value> reminders(store::Store& store, store::Time now, std::chrono::nanoseconds activeThreshold) {
  auto settings = store.GetNotifySettings();
  if (!settings) return fail(std::move(settings.error()));
  // The null is not sent: dashboardMembers drops null values, so the reminders member is absent
  // rather than null.
  if (!settings->Enabled || (!settings->ActivityEnabled && !settings->BreakEnabled)) return json::value(nullptr);
  auto state = store.ActivityState(now, activeThreshold);
  if (!state) return fail(std::move(state.error()));
  // For example, notifications on with only breaks enabled gives is_active, streak_seconds and
  // break, and no activity member.
  json::object out{{"is_active", state->IsActive}, {"streak_seconds", state->StreakSeconds}};
  if (settings->ActivityEnabled) out["activity"] = json::object{{"threshold_minutes", settings->ActivityMinutes}};
  if (settings->BreakEnabled) out["break"] = json::object{{"threshold_minutes", settings->BreakMinutes}};
  return json::value(std::move(out));
}

// Gives the same application list as the catalog's apps member: ListApps joined with focus totals
// by name.
Result<json::value> appsWithFocus(store::Store& store, const Options& options) {
  auto apps = store.ListApps();
  if (!apps) return fail(std::move(apps.error()));
  auto totals = store.AppFocusTotalsByName();
  if (!totals) return fail(std::move(totals.error()));
  return json::value(appsToDTOWithFocus(*apps, *totals, options.hasAppIcon));
}

Result<json::value> tagColors(store::Store& store) {
  auto colors = store.ListTagColors();
  if (!colors) return fail(std::move(colors.error()));
  return json::value(tagColorsDTO(*colors));
}

// One store read and, once run, its outcome.
struct Read {
  std::string_view member;
  std::function<Result<json::value>()> run;
  // Empty until the read's job runs; dashboardMembers dereferences it only after runConcurrently.
  std::optional<Result<json::value>> outcome;
};

// The listing order here decides which failure is reported when several reads fail; response order
// comes from kMembers instead. Each lambda captures the store and options by reference and the
// times and bucket by value.
std::vector<Read> readsOf(store::Store& s, const Options& options, const DashboardQuery& q) {
  const store::Time from = q.range.from, to = q.range.to, now = q.now;
  const store::Bucket b = q.bucket;
  std::vector<Read> reads;
  auto add = [&](std::string_view member, std::function<Result<json::value>()> run) {
    if (shows(q.tab, member)) reads.push_back({member, std::move(run), std::nullopt});
  };
  add("buckets", [&s, from, to, b] { return listOf(s.SummaryByBucket(from, to, b)); });
  add("entity_category_buckets", [&s, from, to, b] { return listOf(s.SummaryByBucketEntityAndCategory(from, to, b)); });
  // Goals are evaluated at an anchor derived from the range and now, not over the from..to span
  // the other reads use.
  add("goals", [&s, at = goalAnchor(q.range, now), now] { return listOf(s.EvaluateGoalsAt(at, now)); });
  add("reminders", [&s, now, threshold = options.activeThreshold] { return reminders(s, now, threshold); });
  add("tag_summary", [&s, from, to] { return listOf(s.SummaryByTag(from, to)); });
  add("tag_buckets", [&s, from, to, b] { return listOf(s.SummaryByBucketAndTag(from, to, b)); });
  add("tag_apps", [&s, from, to] { return listOf(s.SummaryByTagAndApp(from, to)); });
  add("entity_tag_buckets", [&s, from, to, b] { return listOf(s.SummaryByBucketEntityAndTag(from, to, b)); });
  add("summary", [&s, from, to] { return listOf(s.SummaryByApp(from, to)); });
  add("app_buckets", [&s, from, to, b] { return listOf(s.SummaryByBucketAndApp(from, to, b)); });
  add("website_summary", [&s, from, to] { return listOf(s.SummaryByWebsite(from, to)); });
  add("website_buckets", [&s, from, to, b] { return listOf(s.SummaryByBucketAndWebsite(from, to, b)); });
  add("app_residual_buckets", [&s, from, to, b] { return listOf(s.SummaryByBucketAndAppResidual(from, to, b)); });
  add("apps", [&s, &options] { return appsWithFocus(s, options); });
  add("websites", [&s] { return listOf(s.ListWebsites()); });
  add("tag_colors", [&s] { return tagColors(s); });
  return reads;
}

}  // namespace

// Matching is exact and case-sensitive, so "Overview" fails as an unknown tab.
Result<DashboardTab> parseDashboardTab(std::string_view name) {
  static constexpr std::pair<std::string_view, DashboardTab> kTabs[] = {
      {"overview", Overview}, {"categories", Categories}, {"tags", Tags},
      {"apps", Apps},         {"websites", Websites},     {"all", All},
  };
  // An omitted tab parameter selects All, which returns every member.
  if (name.empty()) return All;
  for (const auto& [n, tab] : kTabs)
    if (n == name) return tab;
  return fail("unknown tab " + str::quote(name));
}

Result<json::object> dashboardMembers(store::Store& store, const Options& options, const DashboardQuery& query) {
  std::vector<Read> reads = readsOf(store, options, query);
  std::vector<std::function<void()>> jobs;
  jobs.reserve(reads.size());
  // Each job writes only its own Read. The reads vector is not resized after this point, so the
  // captured references stay valid.
  for (Read& r : reads) jobs.emplace_back([&r] { r.outcome = r.run(); });
  runConcurrently(jobs, readWorkers());

  // Reports the first failure in readsOf's order. For example, if goals and summary both fail for
  // the all tab, the goals error is returned.
  for (Read& r : reads)
    if (!*r.outcome) return fail(std::move(r.outcome->error()));
  json::object members;
  for (const MemberTabs& m : kMembers) {
    auto read = std::find_if(reads.begin(), reads.end(), [&](const Read& r) { return r.member == m.name; });
    // Boost.JSON objects keep insertion order, so members follow kMembers. For example, summary
    // comes before buckets even though buckets was read first.
    if (read != reads.end() && !(**read->outcome).is_null()) members[m.name] = std::move(**read->outcome);
  }
  return members;
}

}  // namespace kelvo::api
