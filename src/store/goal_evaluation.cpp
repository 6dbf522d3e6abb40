// Evaluating the enabled goals for the local day, week or month that
// contains a moment.
//
// The summaries run once per distinct period among the goals, not once per
// goal: categories and tags always, applications and websites only when a
// goal of that kind exists. So the cost does not grow with the number of
// goals.
#include <algorithm>
#include <iterator>
#include <map>

#include "calendar/calendar.h"
#include "store/goal_rules.h"
#include "store/store.h"

namespace kelvo::store {
namespace {

struct PeriodTotals {
  int64_t start = 0;
  int64_t end = 0;
  std::map<std::string, int64_t> categories, tags, apps, websites;
  int64_t total = 0;
};

template <typename Row, typename Key>
std::map<std::string, int64_t> secondsBy(const std::vector<Row>& rows, Key key) {
  std::map<std::string, int64_t> m;
  for (const Row& r : rows) m[r.*key] += r.Seconds;
  return m;
}

int64_t lookUp(const std::map<std::string, int64_t>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

int64_t measured(const Goal& g, const PeriodTotals& t) {
  if (g.Kind == "category") return lookUp(t.categories, g.TargetKey);
  if (g.Kind == "tag") return lookUp(t.tags, g.TargetKey);
  if (g.Kind == "total") return t.total;
  if (g.Kind == "app") return lookUp(t.apps, g.TargetKey);
  if (g.Kind == "website") return lookUp(t.websites, g.TargetKey);
  return 0;
}

}  // namespace

Result<std::vector<GoalProgress>> Store::EvaluateGoalsAt(Time at, Time now) {
  auto all = ListGoals();
  if (!all) return fail(std::move(all.error()));
  std::vector<Goal> goals;
  std::ranges::copy_if(*all, std::back_inserter(goals), &Goal::Enabled);
  const bool wantApps = std::ranges::any_of(goals, [](const Goal& g) { return g.Kind == "app"; });
  const bool wantWebsites = std::ranges::any_of(goals, [](const Goal& g) { return g.Kind == "website"; });

  // Totals of one period: only time before `now` counts, and a period that
  // has not begun yet has none.
  auto totalsOf = [&](const std::string& period) -> Result<PeriodTotals> {
    PeriodTotals t;
    auto start = calendar::periodStart(period, unixSeconds(at));
    if (!start) return fail(std::move(start.error()));
    t.start = *start;
    t.end = calendar::nextPeriodStart(period, t.start);
    const int64_t upto = std::min(t.end, unixSeconds(now));
    if (upto <= t.start) return t;
    const Time from = fromUnixSeconds(t.start), to = fromUnixSeconds(upto);

    auto categories = SummaryByCategoryRange(from, to);
    if (!categories) return fail(wrap(std::move(categories.error()), "category totals for goal eval"));
    t.categories = std::move(*categories);
    for (const auto& [category, seconds] : t.categories) t.total += seconds;
    auto tags = SummaryByTag(from, to);
    if (!tags) return fail(wrap(std::move(tags.error()), "tag totals for goal eval"));
    t.tags = secondsBy(*tags, &TagSummary::Tag);
    if (wantApps) {
      auto apps = SummaryByApp(from, to);
      if (!apps) return fail(wrap(std::move(apps.error()), "app totals for goal eval"));
      t.apps = secondsBy(*apps, &AppSummary::App);
    }
    if (wantWebsites) {
      auto websites = SummaryByWebsite(from, to);
      if (!websites) return fail(wrap(std::move(websites.error()), "website totals for goal eval"));
      t.websites = secondsBy(*websites, &WebsiteSummary::Host);
    }
    return t;
  };

  std::map<std::string, PeriodTotals> periods;
  std::vector<GoalProgress> progress;
  for (const Goal& g : goals) {
    auto it = periods.find(g.Period);
    if (it == periods.end()) {
      auto t = totalsOf(g.Period);
      if (!t) return fail(std::move(t.error()));
      it = periods.emplace(g.Period, std::move(*t)).first;
    }
    const PeriodTotals& t = it->second;
    const int64_t soFar = measured(g, t);
    progress.push_back(GoalProgress{g.ID, g.Kind, g.TargetKey, g.Period, g.Direction, g.Seconds, soFar,
                                    goalPercent(soFar, g.Seconds), std::string(goalStatus(g.Direction, soFar, g.Seconds)),
                                    t.start, t.end});
  }
  return progress;
}

Result<std::vector<GoalProgress>> Store::EvaluateGoals(Time now) { return EvaluateGoalsAt(now, now); }

}  // namespace kelvo::store
