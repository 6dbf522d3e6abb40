// The dashboard's year view as the tracker answers it: the store reads of
// each tab over the year that ends the history, run the way the dashboard
// endpoint runs them.
#include "api/dashboard_members.h"
#include "cases.h"
#include "history/ranges.h"
#include "measure.h"

namespace kelvo::bench {

Result<std::vector<Figure>> benchDashboardViews(const Bench& b) {
  static constexpr std::pair<std::string_view, api::DashboardTab> kTabs[] = {
      {"overview", api::DashboardTab::Overview}, {"categories", api::DashboardTab::Categories},
      {"tags", api::DashboardTab::Tags},         {"apps", api::DashboardTab::Apps},
      {"websites", api::DashboardTab::Websites}, {"all", api::DashboardTab::All},
  };
  const DashboardRange year = dashboardRanges(b.facts.end).back();
  const api::Options options;
  std::vector<Figure> figures;
  for (const auto& [name, tab] : kTabs) {
    // The tracker's clock at the end of the history, so that the goals and
    // reminders read the year's last period as they would on that day.
    const api::DashboardQuery query{{store::fromUnixSeconds(year.from), store::fromUnixSeconds(year.to)},
                                    year.bucket, tab, store::fromUnixSeconds(b.facts.end - 1)};
    Figure f{.name = std::string(tab == api::DashboardTab::All ? kAllTabsFigure : kYearViewFigure) + std::string(name),
             .range = "year"};
    auto timing = measure([&]() -> Result<> {
      auto members = api::dashboardMembers(b.history, options, query);
      if (!members) return fail(std::move(members.error()));
      int64_t records = 0;
      for (const auto& member : *members)
        if (member.value().is_array()) records += static_cast<int64_t>(member.value().get_array().size());
      f.rows = records;
      return {};
    });
    if (!timing) return fail(wrap(std::move(timing.error()), f.name));
    f.oursMs = timing->ms;
    figures.push_back(std::move(f));
  }
  return figures;
}

}  // namespace kelvo::bench
