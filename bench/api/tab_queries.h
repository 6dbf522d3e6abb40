// What one dashboard tab asks of the store, run in the benchmark's own
// process: the yardstick for the endpoint's cost over the summaries alone.
// It mirrors the dashboard handler's choice of queries per tab.
#pragma once

#include <chrono>
#include <string_view>

#include "base/error.h"
#include "store/store.h"

namespace kelvo::bench {

inline constexpr std::string_view kTabs[] = {"all", "overview", "categories", "tags", "apps", "websites"};

Result<> runTabQueries(store::Store& db, std::string_view tab, store::Time from, store::Time to, store::Bucket bucket,
                       std::chrono::nanoseconds activeThreshold);

}  // namespace kelvo::bench
