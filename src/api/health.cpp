// GET /api/health and the dismissal of the database-recovered notice.
#include "api/json.h"
#include "api/server.h"
#include "config/version.h"
#include "platform/platform.h"

namespace kelvo::api {

namespace json = boost::json;

http::Response Server::health(http::Request&) {
  auto st = store_.Stats();
  if (!st) return writeError(500, st.error());
  json::object body;
  body["ok"] = true;
  body["version"] = version::Version();
  if (!version::Commit().empty()) body["commit"] = version::Commit();
  if (!version::BuildDate().empty()) body["build_date"] = version::BuildDate();
  body["os"] = platform::name();
  body["monitor"] = Monitor()->name;
  body["schema_version"] = st->SchemaVersion;
  body["apps"] = st->Apps;
  body["hourly_rows"] = st->HourlyRows;
  body["samples_pending_rollup"] = st->SamplesPendingRollup;
  if (st->LastSampleTS) body["last_sample_ts"] = *st->LastSampleTS;
  if (st->LastRollupTS) body["last_rollup_ts"] = *st->LastRollupTS;
  return writeJSON(200, body);
}

// The notice stays while the meta row cannot be removed, so that it shows
// again at the next start.
http::Response Server::dismissDatabaseRecovered(http::Request&) {
  if (auto r = store_.DismissRecoveryNotice(); !r) return writeError(500, r.error());
  ClearSetupIssue(kDatabaseRecovered);
  return noContent();
}

}  // namespace kelvo::api
