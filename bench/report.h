// The benchmark's output: a readable table on standard output and the same
// figures as JSON (bench/results/latest.json), with the targets checked.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "cases.h"

namespace kelvo::bench {

struct RunInfo {
  std::string generatedAt;  // UTC, ISO 8601
  std::string zone;         // the local zone the buckets and periods used
  std::string sqliteVersion, shellVersion;
  unsigned cpus = 0;
  HistoryFacts facts;
};

// The targets: a year summary at most 1.2 × the shell, the dashboard's year
// view well under 100 ms, Record at least 5000 samples a second.
struct TargetCheck {
  std::string what;
  double value = 0;
  std::string limit;
  bool met = false;
};
std::vector<TargetCheck> checkTargets(const std::vector<Figure>& figures);

void printTable(const RunInfo& info, const std::vector<Figure>& figures, const std::vector<TargetCheck>& targets);
Result<> writeJson(const std::string& path, const RunInfo& info, const std::vector<Figure>& figures,
                   const std::vector<TargetCheck>& targets);

}  // namespace kelvo::bench
