// The store reads behind GET /api/dashboard: the members of one tab's
// response for one range. A tab's summaries are independent reads, so they
// run side by side on the store's connection pool; a year of history then
// costs the slowest few of them rather than their sum.
#pragma once

#include <boost/json/object.hpp>

#include <string_view>

#include "api/range.h"
#include "api/server.h"
#include "base/error.h"
#include "store/store.h"

namespace kelvo::api {

enum class DashboardTab { Overview, Categories, Tags, Apps, Websites, All };

// "overview", "categories", "tags", "apps", "websites" or "all"; "" is
// "all". Anything else fails with "unknown tab %q".
Result<DashboardTab> parseDashboardTab(std::string_view name);

struct DashboardQuery {
  Range range;
  store::Bucket bucket;
  DashboardTab tab;
  store::Time now;
};

// The tab's members in response order (without `extension_seen_at` and
// `setup_issues`, which are the server's own). A failed read fails the
// whole: the first failure in the order the reads are listed in, which is
// buckets, goals and reminders, tags, applications, websites, and the
// registry lists of "all".
Result<boost::json::object> dashboardMembers(store::Store& store, const Options& options, const DashboardQuery& query);

}  // namespace kelvo::api
