// A deterministic generator of a heavy user's history: the load of the
// store, HTTP and dashboard benchmarks.
//
// `generateHistory` writes a new database file with the store's schema:
// about 150 applications (three of them browsers) and 60 websites with
// mixed categories (some "ignore"), tags, titles and colours; two years of
// rolled-up hours with 10 to 12 active hours a day, each shared by several
// applications, browser time partly carved out to websites as the roll-up
// leaves it; two more hours of raw samples every 5 s with website samples
// in the browsers; and 20 goals. The same options give the same file.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace kelvo::bench {

struct HistoryOptions {
  uint64_t seed = 20251230;
  // The history ends here (exclusive), on a UTC hour: 2025-12-30 18:00 UTC.
  int64_t end = 1767117600;
  int64_t days = 730;
  int64_t apps = 150;
  int64_t websites = 60;
  int64_t pendingHours = 2;  // raw samples, not rolled up
};

struct HistoryFacts {
  int64_t start = 0;  // first rolled-up hour
  int64_t end = 0;
  int64_t apps = 0, websites = 0, goals = 0;
  int64_t hourlyRows = 0, websiteHourlyRows = 0;
  int64_t samples = 0, websiteSamples = 0;
};

// Replaces any file at `path`.
Result<HistoryFacts> generateHistory(const std::string& path, const HistoryOptions& options = {});

}  // namespace kelvo::bench
