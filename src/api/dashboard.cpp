// GET /api/dashboard: the usage summaries of one range for one tab of the
// dashboard, cut into time buckets. A tab runs only the queries it shows.
#include <chrono>

#include "api/dashboard_members.h"
#include "api/dto.h"
#include "api/json.h"
#include "api/range.h"
#include "api/server.h"

namespace kelvo::api {

namespace json = boost::json;

http::Response Server::dashboard(http::Request& r) {
  store::Time now = std::chrono::system_clock::now();
  auto range = parseRange(r, now);
  if (!range) return writeError(400, range.error());
  std::string bucketName = r.queryValue("bucket");
  if (bucketName.empty()) return writeError(400, Error("bucket: required (one of hour, dow, dom, month)"));
  auto bucket = store::ParseBucket(bucketName);
  if (!bucket) return writeError(400, bucket.error());
  auto tab = parseDashboardTab(r.queryValue("tab"));
  if (!tab) return writeError(400, tab.error());

  int64_t seenAt = ExtensionSeenAt();
  std::vector<std::string> issues = SetupIssues();
  // The first store error answers 500 and nothing of the partial response
  // is sent.
  auto members = dashboardMembers(store_, opts_, {*range, *bucket, *tab, now});
  if (!members) return writeError(500, members.error());
  json::object body = std::move(*members);
  body["extension_seen_at"] = secondsOrNull(seenAt);
  if (!issues.empty()) body["setup_issues"] = json::array(issues.begin(), issues.end());
  return writeJSON(200, body);
}

}  // namespace kelvo::api
