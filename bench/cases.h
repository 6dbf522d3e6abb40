// The benchmark cases and the figures they report.
//
// Each case is one function from the prepared history to its figures; the
// harness runs them in the order of `kCases` (main.cpp). Adding a case is
// adding one function here and one line there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "history/history.h"
#include "store/store.h"

namespace kelvo::bench {

struct Figure {
  std::string name{};
  std::string range{};                // "day", "week", "month", "year", or empty
  std::optional<int64_t> rows{};      // rows the work returned or wrote
  std::optional<double> oursMs{};     // median wall time of one run in this process
  std::optional<double> shellMs{};    // the same statement in the sqlite3 shell
  std::optional<double> perSecond{};  // throughput, for writers
  std::string note{};                 // why a figure is missing, or a warning
};

struct Bench {
  std::string historyPath;  // the generated history, left unchanged by every case
  std::string workDir;      // copies and scratch files
  HistoryFacts facts;
  store::Store& history;    // the store on historyPath
};

// Every summary over the day, week, month and year that end the history,
// each beside the sqlite3 shell; the focus totals.
Result<std::vector<Figure>> benchSummaries(const Bench& b);
// The dashboard endpoint's store reads for each tab over the year: the
// figures named kYearViewFigure + tab are what the dashboard asks for a
// year; the tab "all" (every member at once) is reported beside them.
inline constexpr std::string_view kYearViewFigure = "dashboard year view, tab ";
inline constexpr std::string_view kAllTabsFigure = "dashboard year, every member, tab ";
Result<std::vector<Figure>> benchDashboardViews(const Bench& b);
// EvaluateGoalsAt with the history's 20 goals.
Result<std::vector<Figure>> benchGoals(const Bench& b);
// Record throughput on a copy of the history.
Result<std::vector<Figure>> benchRecord(const Bench& b);
// One roll-up of the two pending hours, on a copy of the history.
Result<std::vector<Figure>> benchRollup(const Bench& b);

// A writable copy of the history in the work directory.
Result<std::string> copyOfHistory(const Bench& b, const std::string& name);

}  // namespace kelvo::bench
