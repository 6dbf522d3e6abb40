// The ranges the dashboard shows at the end of a history: the day, week,
// month and year that hold its last second, each with the columns the
// dashboard uses for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/summaries.h"

namespace kelvo::bench {

struct DashboardRange {
  std::string name;  // "day", "week", "month", "year"
  int64_t from, to;
  store::Bucket bucket;
};

std::array<DashboardRange, 4> dashboardRanges(int64_t end);

}  // namespace kelvo::bench
