/*
 * Turns the benchmark's figures into target checks, a fixed-width table on standard output and a
 * pretty-printed JSON file. checkTargets reads the year ratios, year-view times and per-second
 * rates; printTable and writeJson then take the same RunInfo, figures and checks, so screen and
 * file agree. The ratio of ours to the shell's time is derived in one place, ratioOf, and used by
 * all three.
 */
#include "report.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace kelvo::bench {
namespace {

namespace json = boost::json;

// The ratio is ours over the shell's, so 1.2 lets the store be up to 20% slower than sqlite3 on a
// year summary.
constexpr double kYearRatioLimit = 1.2;
constexpr double kYearViewLimitMs = 100;
constexpr double kRecordPerSecondMin = 5000;

// Null when either time is missing or the shell's is zero or below, so there is no division by
// zero; 1.5 ms over 1.2 ms gives 1.25.
std::optional<double> ratioOf(const Figure& f) {
  if (!f.oursMs || !f.shellMs || *f.shellMs <= 0) return std::nullopt;
  return *f.oursMs / *f.shellMs;
}

// A fixed count of decimals, or "-" for a missing value; 1.23456 with 3 decimals prints 1.235.
std::string fixed(std::optional<double> v, int decimals) {
  if (!v) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, *v);
  return buf;
}

// A missing value is written as JSON null rather than zero.
json::value optional(std::optional<double> v) { return v ? json::value(*v) : json::value(nullptr); }

// Two-space indented JSON, one member a line, so that results diff well.
void pretty(std::string& out, const json::value& v, int depth) {
  // pad indents members one level deeper than depth; closePad puts the closing bracket level with
  // its opener.
  const std::string pad(2 * (depth + 1), ' '), closePad(2 * depth, ' ');
  if (v.is_object()) {
    const auto& o = v.get_object();
    // Empty containers stay on one line as {} or [].
    if (o.empty()) return void(out += "{}");
    out += "{\n";
    for (auto it = o.begin(); it != o.end(); ++it) {
      // Keys go through serialize so quotes and escapes in them come out as valid JSON.
      out += pad + json::serialize(json::value(it->key())) + ": ";
      pretty(out, it->value(), depth + 1);
      // No comma after the last member, which JSON forbids.
      out += std::next(it) == o.end() ? "\n" : ",\n";
    }
    out += closePad + "}";
  } else if (v.is_array()) {
    const auto& a = v.get_array();
    if (a.empty()) return void(out += "[]");
    out += "[\n";
    for (size_t i = 0; i < a.size(); ++i) {
      out += pad;
      pretty(out, a[i], depth + 1);
      out += i + 1 == a.size() ? "\n" : ",\n";
    }
    out += closePad + "]";
  } else {
    // Numbers, strings, booleans and null use the library's compact form.
    out += json::serialize(v);
  }
}

}  // namespace

// Only year figures that have a ratio compete; the highest ratio is checked, and no check is added
// when none qualify.
std::vector<TargetCheck> checkTargets(const std::vector<Figure>& figures) {
  std::vector<TargetCheck> checks;
  const Figure* worst = nullptr;
  for (const Figure& f : figures)
    if (f.range == "year" && ratioOf(f) && (!worst || *ratioOf(f) > *ratioOf(*worst))) worst = &f;
  if (worst)
    checks.push_back({"worst year summary / sqlite3 (" + worst->name + ")", *ratioOf(*worst),
                      "<= " + fixed(kYearRatioLimit, 1), *ratioOf(*worst) <= kYearRatioLimit});
  const Figure* slowestView = nullptr;
  for (const Figure& f : figures)
    if (f.name.starts_with(kYearViewFigure) && f.oursMs && (!slowestView || *f.oursMs > *slowestView->oursMs))
      slowestView = &f;
  if (slowestView)
    checks.push_back({"slowest dashboard year view, ms (tab " + slowestView->name.substr(kYearViewFigure.size()) + ")",
                      *slowestView->oursMs, "< " + fixed(kYearViewLimitMs, 0), *slowestView->oursMs < kYearViewLimitMs});
  // Each figure with a per-second rate gets its own check, so two Record figures would give two
  // lines.
  for (const Figure& f : figures) {
    if (f.perSecond)
      checks.push_back({"Record, samples per second", *f.perSecond, ">= " + fixed(kRecordPerSecondMin, 0),
                        *f.perSecond >= kRecordPerSecondMin});
  }
  return checks;
}

void printTable(const RunInfo& info, const std::vector<Figure>& figures, const std::vector<TargetCheck>& targets) {
  const HistoryFacts& h = info.facts;
  std::printf("history: %lld apps, %lld websites, %lld goals; %lld hourly + %lld website_hourly rows;"
              " %lld samples + %lld website samples pending\n",
              static_cast<long long>(h.apps), static_cast<long long>(h.websites), static_cast<long long>(h.goals),
              static_cast<long long>(h.hourlyRows), static_cast<long long>(h.websiteHourlyRows),
              static_cast<long long>(h.samples), static_cast<long long>(h.websiteSamples));
  std::printf("SQLite %s (sqlite3 shell: %s), %u CPUs, zone %s\n\n", info.sqliteVersion.c_str(),
              info.shellVersion.c_str(), info.cpus, info.zone.c_str());
  std::printf("%-52s %-6s %7s %10s %10s %6s  %s\n", "benchmark", "range", "rows", "ours ms", "sqlite3 ms", "ratio",
              "note");
  for (const Figure& f : figures) {
    std::string note = f.note;
    // The rate leads the note, with any existing note after a semicolon.
    if (f.perSecond) note = fixed(f.perSecond, 0) + " per second" + (note.empty() ? "" : "; " + note);
    // Widths match the header so columns line up; a missing row count or time prints "-".
    std::printf("%-52s %-6s %7s %10s %10s %6s  %s\n", f.name.c_str(), f.range.c_str(),
                f.rows ? std::to_string(*f.rows).c_str() : "-", fixed(f.oursMs, 3).c_str(),
                fixed(f.shellMs, 3).c_str(), fixed(ratioOf(f), 2).c_str(), note.c_str());
  }
  std::printf("\ntargets:\n");
  for (const TargetCheck& t : targets)
    std::printf("  %-70s %10.2f  %-8s %s\n", t.what.c_str(), t.value, t.limit.c_str(), t.met ? "met" : "MISSED");
}

Result<> writeJson(const std::string& path, const RunInfo& info, const std::vector<Figure>& figures,
                   const std::vector<TargetCheck>& targets) {
  const HistoryFacts& h = info.facts;
  json::array rows;
  for (const Figure& f : figures)
    rows.push_back(json::object{{"name", f.name},
                                {"range", f.range},
                                {"rows", f.rows ? json::value(*f.rows) : json::value(nullptr)},
                                {"ours_ms", optional(f.oursMs)},
                                {"sqlite3_ms", optional(f.shellMs)},
                                {"ratio", optional(ratioOf(f))},
                                {"per_second", optional(f.perSecond)},
                                {"note", f.note}});
  json::array checks;
  for (const TargetCheck& t : targets)
    checks.push_back(json::object{{"what", t.what}, {"value", t.value}, {"limit", t.limit}, {"met", t.met}});
  // boost::json objects keep insertion order, so the file's members appear in the order written
  // here.
  json::object doc{
      {"generated_at", info.generatedAt},
      {"machine", json::object{{"cpus", info.cpus},
                               {"zone", info.zone},
                               {"sqlite", info.sqliteVersion},
                               {"sqlite3_shell", info.shellVersion}}},
      {"history", json::object{{"start", h.start},
                               {"end", h.end},
                               {"apps", h.apps},
                               {"websites", h.websites},
                               {"goals", h.goals},
                               {"hourly_rows", h.hourlyRows},
                               {"website_hourly_rows", h.websiteHourlyRows},
                               {"samples", h.samples},
                               {"website_samples", h.websiteSamples}}},
      {"figures", std::move(rows)},
      {"targets", std::move(checks)},
  };
  std::string text;
  pretty(text, doc, 0);
  // Replaces any earlier result; the single check after writing also covers a failed open, since
  // that leaves the stream failed.
  std::ofstream out(path, std::ios::trunc);
  out << text << "\n";
  if (!out) return fail("write " + path);
  return {};
}

}  // namespace kelvo::bench
