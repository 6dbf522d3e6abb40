// GET /api/dashboard: the usage summaries of one range for one tab of the
// dashboard, cut into time buckets. A tab runs only the queries it shows.
#include <algorithm>
#include <chrono>
#include <initializer_list>

#include "api/dto.h"
#include "api/json.h"
#include "api/range.h"
#include "api/server.h"
#include "base/strings.h"

namespace kelvo::api {

namespace json = boost::json;

namespace {

enum class Tab { Overview, Categories, Tags, Apps, Websites, All };

// "" is "all".
Result<Tab> parseDashboardTab(std::string_view name) {
  static constexpr std::pair<std::string_view, Tab> kTabs[] = {
      {"overview", Tab::Overview}, {"categories", Tab::Categories}, {"tags", Tab::Tags},
      {"apps", Tab::Apps},         {"websites", Tab::Websites},     {"all", Tab::All},
  };
  if (name.empty()) return Tab::All;
  for (const auto& [n, tab] : kTabs)
    if (n == name) return tab;
  return fail("unknown tab " + str::quote(name));
}

// Whether `tab` shows a member listed for `tabs`; "all" shows everything.
bool shows(Tab tab, std::initializer_list<Tab> tabs) {
  return tab == Tab::All || std::find(tabs.begin(), tabs.end(), tab) != tabs.end();
}

template <typename T>
Result<json::array> listOf(Result<std::vector<T>> rows) {
  if (!rows) return fail(std::move(rows.error()));
  return dtoList(*rows);
}

// The reminders block, present while notifications and at least one kind
// of reminder are on.
Result<std::optional<json::object>> remindersDTO(store::Store& store, store::Time now,
                                                 std::chrono::nanoseconds activeThreshold) {
  auto settings = store.GetNotifySettings();
  if (!settings) return fail(std::move(settings.error()));
  if (!settings->Enabled || (!settings->ActivityEnabled && !settings->BreakEnabled)) return std::nullopt;
  auto state = store.ActivityState(now, activeThreshold);
  if (!state) return fail(std::move(state.error()));
  json::object out{{"is_active", state->IsActive}, {"streak_seconds", state->StreakSeconds}};
  if (settings->ActivityEnabled) out["activity"] = json::object{{"threshold_minutes", settings->ActivityMinutes}};
  if (settings->BreakEnabled) out["break"] = json::object{{"threshold_minutes", settings->BreakMinutes}};
  return out;
}

}  // namespace

http::Response Server::dashboard(http::Request& r) {
  store::Time now = std::chrono::system_clock::now();
  auto range = parseRange(r, now);
  if (!range) return writeError(400, range.error());
  std::string bucketName = r.queryValue("bucket");
  if (bucketName.empty()) return writeError(400, Error("bucket: required (one of hour, dow, dom, month)"));
  auto bucket = store::ParseBucket(bucketName);
  if (!bucket) return writeError(400, bucket.error());
  auto tab = parseDashboardTab(r.queryValue("tab"));
  if (!tab) return writeError(400, tab.error());

  int64_t seenAt = ExtensionSeenAt();
  std::vector<std::string> issues = SetupIssues();
  const store::Time from = range->from, to = range->to;
  const Tab t = *tab;

  // Members in the order the dashboard reads them; the first store error
  // answers 500 and nothing of the partial response is sent.
  json::object body;
  auto put = [&](std::string_view name, Result<json::array> list) -> Result<> {
    if (!list) return fail(std::move(list.error()));
    body[name] = std::move(*list);
    return {};
  };
  auto build = [&]() -> Result<> {
    using enum Tab;
    if (shows(t, {Apps})) KELVO_TRY(put("summary", listOf(store_.SummaryByApp(from, to))));
    if (t == All) {
      auto apps = store_.ListApps();
      if (!apps) return fail(std::move(apps.error()));
      auto totals = store_.AppFocusTotalsByName();
      if (!totals) return fail(std::move(totals.error()));
      body["apps"] = appsToDTOWithFocus(*apps, *totals, opts_.hasAppIcon);
    }
    if (shows(t, {Overview, Categories})) KELVO_TRY(put("buckets", listOf(store_.SummaryByBucket(from, to, *bucket))));
    if (shows(t, {Apps})) KELVO_TRY(put("app_buckets", listOf(store_.SummaryByBucketAndApp(from, to, *bucket))));
    if (t == All)
      KELVO_TRY(put("app_residual_buckets", listOf(store_.SummaryByBucketAndAppResidual(from, to, *bucket))));
    if (shows(t, {Overview, Categories}))
      KELVO_TRY(put("entity_category_buckets", listOf(store_.SummaryByBucketEntityAndCategory(from, to, *bucket))));
    if (shows(t, {Tags})) {
      KELVO_TRY(put("entity_tag_buckets", listOf(store_.SummaryByBucketEntityAndTag(from, to, *bucket))));
      KELVO_TRY(put("tag_summary", listOf(store_.SummaryByTag(from, to))));
      KELVO_TRY(put("tag_buckets", listOf(store_.SummaryByBucketAndTag(from, to, *bucket))));
      KELVO_TRY(put("tag_apps", listOf(store_.SummaryByTagAndApp(from, to))));
    }
    if (shows(t, {Websites})) KELVO_TRY(put("website_summary", listOf(store_.SummaryByWebsite(from, to))));
    if (t == All) KELVO_TRY(put("websites", listOf(store_.ListWebsites())));
    if (shows(t, {Websites}))
      KELVO_TRY(put("website_buckets", listOf(store_.SummaryByBucketAndWebsite(from, to, *bucket))));
    if (t == All) {
      auto colors = store_.ListTagColors();
      if (!colors) return fail(std::move(colors.error()));
      body["tag_colors"] = tagColorsDTO(*colors);
    }
    if (shows(t, {Overview})) {
      KELVO_TRY(put("goals", listOf(store_.EvaluateGoalsAt(goalAnchor(*range, now), now))));
      auto reminders = remindersDTO(store_, now, opts_.activeThreshold);
      if (!reminders) return fail(std::move(reminders.error()));
      if (*reminders) body["reminders"] = std::move(**reminders);
    }
    return {};
  };
  if (auto built = build(); !built) return writeError(500, built.error());
  body["extension_seen_at"] = secondsOrNull(seenAt);
  if (!issues.empty()) body["setup_issues"] = json::array(issues.begin(), issues.end());
  return writeJSON(200, body);
}

}  // namespace kelvo::api
