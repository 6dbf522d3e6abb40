// The API server's own state and its two small endpoints, called through
// the router over a real database.
#include <gtest/gtest.h>

#include "api/fixture.h"
#include "config/version.h"
#include "store/db.h"

namespace kelvo::api {
namespace {

using HealthTest = ApiTest;
using SetupIssuesTest = ApiTest;

// Before any sample, the counts are zero and the two timestamp keys are absent rather than zero.
TEST_F(HealthTest, ReportsTheBuildThePlatformTheMonitorAndTheStore) {
  auto before = parsed(call("GET", "/api/health")).as_object();
  EXPECT_EQ(before.at("ok"), true);
  EXPECT_EQ(before.at("version").as_string(), version::Version());
  EXPECT_EQ(before.at("os").as_string(), "linux");
  EXPECT_EQ(before.at("monitor").as_string(), "starting");
  EXPECT_EQ(before.at("apps"), 0);
  EXPECT_EQ(before.at("hourly_rows"), 0);
  EXPECT_EQ(before.at("samples_pending_rollup"), 0);
  EXPECT_GT(before.at("schema_version").as_int64(), 0);
  EXPECT_FALSE(before.contains("last_sample_ts"));
  EXPECT_FALSE(before.contains("last_rollup_ts"));

  // One recorded sample for "editor" at 1709294400 gives one app, one sample pending rollup and a
  // last_sample_ts of that second.
  ASSERT_TRUE(db->Record({store::fromUnixSeconds(1709294400), "editor"}));
  // The monitor name is set with no sampler, and the name alone is what health reports.
  server->SetMonitor("X11", nullptr);
  http::Response r = call("GET", "/api/health");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.headers.get("Cache-Control"), "no-store");
  auto after = parsed(r).as_object();
  EXPECT_EQ(after.at("monitor").as_string(), "X11");
  EXPECT_EQ(after.at("apps"), 1);
  EXPECT_EQ(after.at("samples_pending_rollup"), 1);
  EXPECT_EQ(after.at("last_sample_ts"), 1709294400);

  // An empty monitor name is reported as "unknown".
  server->SetMonitor("", nullptr);
  EXPECT_EQ(parsed(call("GET", "/api/health")).at("monitor").as_string(), "unknown");
  // HEAD on the health path is answered with 200, as GET is.
  EXPECT_EQ(call("HEAD", "/api/health").status, 200);
}

// Only the routed methods reach the health handler. POST, PUT and DELETE get the router's plain
// not-found body, and GET on the dismiss path is not routed either.
TEST_F(HealthTest, AnotherMethodFallsThroughToTheNotFoundPage) {
  for (const char* method : {"POST", "PUT", "DELETE"}) {
    http::Response r = call(method, "/api/health", "{}");
    EXPECT_EQ(r.status, 404) << method;
    EXPECT_EQ(r.body.view(), "404 page not found\n");
  }
  EXPECT_EQ(call("GET", "/api/setup-issues/database_recovered").status, 404);
}

TEST_F(SetupIssuesTest, ListedOnceInOrderAndDismissedWithTheMetaRow) {
  EXPECT_TRUE(server->SetupIssues().empty());
  // Reporting an issue that is already listed changes nothing, so the list keeps first-report
  // order without duplicates.
  server->ReportSetupIssue(kDatabaseRecovered);
  server->ReportSetupIssue("other");
  server->ReportSetupIssue(kDatabaseRecovered);
  EXPECT_EQ(server->SetupIssues(), (std::vector<std::string>{"database_recovered", "other"}));

  // The notice is pending while its meta row exists.
  auto raw = store::db::Conn::open(dir.file("kelvo.db"));
  ASSERT_TRUE(raw);
  ASSERT_TRUE(raw->exec("INSERT INTO meta (key, value) VALUES ('database_recovered_at', '1709294400')"));
  ASSERT_TRUE(*db->RecoveryNoticePending());
  // The DELETE answers 204 with an empty body. It takes the issue out of the server's list,
  // leaving "other", and removes the meta row so the notice is no longer pending.
  http::Response r = call("DELETE", "/api/setup-issues/database_recovered");
  EXPECT_EQ(r.status, 204);
  EXPECT_TRUE(r.body.view().empty());
  EXPECT_EQ(server->SetupIssues(), (std::vector<std::string>{"other"}));
  auto pending = db->RecoveryNoticePending();
  ASSERT_TRUE(pending);
  EXPECT_FALSE(*pending);
}

// The server's value starts at 0 and takes the stored value only when LoadExtensionSeen runs. The
// lower bound is read before the bump, so the check holds however long the bump takes.
TEST_F(SetupIssuesTest, ExtensionContactIsLoadedFromTheStoreAndBumpedToNow) {
  EXPECT_EQ(server->ExtensionSeenAt(), 0);
  ASSERT_TRUE(db->SetExtensionSeenAt(1709294400));
  ASSERT_TRUE(server->LoadExtensionSeen());
  EXPECT_EQ(server->ExtensionSeenAt(), 1709294400);
  int64_t before = store::unixSeconds(std::chrono::system_clock::now());
  server->BumpExtensionSeen();
  EXPECT_GE(server->ExtensionSeenAt(), before);
}

}  // namespace
}  // namespace kelvo::api
