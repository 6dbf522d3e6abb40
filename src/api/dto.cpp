/*
 * Turns store records into the JSON objects the handlers send. Each dto overload copies a record's
 * fields under fixed member names, and dtoList in the header applies the matching overload row by
 * row. appsToDTOWithFocus joins the application list with per-name focus totals and an icon check.
 * tagColorsDTO and secondsOrNull shape the catalog's and dashboard's map and timestamp members.
 */
#include "api/dto.h"

namespace kelvo::api {

namespace json = boost::json;

json::object dto(const store::AppSummary& s) {
  return {{"app", s.App}, {"category", s.Category}, {"tag", s.Tag},
          {"title", s.Title}, {"color", s.Color},   {"seconds", s.Seconds}};
}

json::object dto(const store::BucketAppSummary& s) {
  return {{"bucket", s.Bucket}, {"app", s.App}, {"seconds", s.Seconds}};
}

json::object dto(const store::BucketEntityCategorySummary& s) {
  return {{"bucket", s.Bucket}, {"kind", s.Kind}, {"name", s.Name}, {"category", s.Category}, {"seconds", s.Seconds}};
}

json::object dto(const store::BucketEntityTagSummary& s) {
  return {{"bucket", s.Bucket}, {"kind", s.Kind}, {"name", s.Name}, {"tag", s.Tag}, {"seconds", s.Seconds}};
}

// Each bucket's seconds are split into four category columns instead of one row per category.
json::object dto(const store::BucketSummary& s) {
  return {{"bucket", s.Bucket},
          {"productive", s.Productive},
          {"neutral", s.Neutral},
          {"distracting", s.Distracting},
          {"personal", s.Personal}};
}

json::object dto(const store::TagSummary& s) { return {{"tag", s.Tag}, {"seconds", s.Seconds}}; }

json::object dto(const store::BucketTagSummary& s) {
  return {{"bucket", s.Bucket}, {"tag", s.Tag}, {"seconds", s.Seconds}};
}

json::object dto(const store::AppByTagSummary& s) {
  // The row's Name goes out under "app", while kind tells what the name belongs to.
  return {{"tag", s.Tag}, {"app", s.Name}, {"title", s.Title}, {"kind", s.Kind}, {"seconds", s.Seconds}};
}

json::object dto(const store::WebsiteSummary& s) {
  return {{"host", s.Host}, {"category", s.Category}, {"tag", s.Tag},
          {"title", s.Title}, {"color", s.Color},      {"seconds", s.Seconds}};
}

json::object dto(const store::BucketWebsiteSummary& s) {
  return {{"bucket", s.Bucket}, {"host", s.Host}, {"seconds", s.Seconds}};
}

json::object dto(const store::Website& w) {
  return {{"host", w.Host}, {"category", w.Category}, {"tag", w.Tag}, {"title", w.Title}, {"color", w.Color}};
}

json::object dto(const store::Goal& g) {
  return {{"id", g.ID},
          {"kind", g.Kind},
          {"target_key", g.TargetKey},
          {"period", g.Period},
          {"direction", g.Direction},
          {"seconds", g.Seconds},
          {"enabled", g.Enabled},
          {"created_at", g.CreatedAt}};
}

// Unlike the Goal form, this form carries the target and progress, status and period bounds, but
// no enabled or created_at.
json::object dto(const store::GoalProgress& p) {
  return {{"id", p.ID},
          {"kind", p.Kind},
          {"target_key", p.TargetKey},
          {"period", p.Period},
          {"direction", p.Direction},
          {"seconds_target", p.SecondsTarget},
          {"seconds_so_far", p.SecondsSoFar},
          {"percent", p.Percent},
          {"status", p.Status},
          {"period_start", p.PeriodStart},
          {"period_end", p.PeriodEnd}};
}

// Keeps the order of apps. Totals for names that are not in apps are ignored.
json::array appsToDTOWithFocus(const std::vector<store::App>& apps,
                               const std::map<std::string, store::AppFocusTotals>& totals,
                               const std::function<bool(const std::string&)>& hasIcon) {
  json::array out;
  out.reserve(apps.size());
  for (const store::App& a : apps) {
    store::AppFocusTotals t;
    // An application with no totals row keeps default-constructed totals, which the header
    // documents as 0 and 0.
    if (auto it = totals.find(a.Name); it != totals.end()) t = it->second;
    // has_icon is false when no icon callback was supplied.
    out.push_back(json::object{{"name", a.Name},
                               {"category", a.Category},
                               {"tag", a.Tag},
                               {"title", a.Title},
                               {"color", a.Color},
                               {"has_icon", hasIcon ? hasIcon(a.Name) : false},
                               {"is_browser", a.IsBrowser},
                               {"lifetime_seconds", t.Lifetime},
                               {"recent_seconds", t.Recent}});
  }
  return out;
}

json::object tagColorsDTO(const std::map<std::string, std::string>& colors) {
  json::object out;
  // std::map iterates in sorted key order, so the tags come out alphabetically and never repeat.
  for (const auto& [tag, color] : colors) out[tag] = color;
  return out;
}

json::value secondsOrNull(int64_t unixSeconds) {
  // Zero and negative values both become null. For example, 0 gives null and 42 gives 42.
  if (unixSeconds > 0) return unixSeconds;
  return nullptr;
}

}  // namespace kelvo::api
