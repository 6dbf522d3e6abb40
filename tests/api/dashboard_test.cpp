// The dashboard and catalog handlers over a real database: what the
// end-to-end tests cannot set up from outside (update offers, icons, the
// reminder variants, an application that was never in focus).
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "api/fixture.h"
#include "store/db.h"

namespace kelvo::api {
namespace {

namespace json = boost::json;

// Returns member names in the object's stored order, which for a parsed response is the order in
// which they were sent.
std::vector<std::string> keysOf(const json::value& v) {
  std::vector<std::string> keys;
  for (const auto& m : v.as_object()) keys.emplace_back(m.key());
  return keys;
}

// Only the three switches are set; the other NotifyChange members keep their defaults.
store::NotifyChange reminders(bool enabled, bool activity, bool breaks) {
  store::NotifyChange c;
  c.Enabled = enabled;
  c.ActivityEnabled = activity;
  c.BreakEnabled = breaks;
  return c;
}

using DashboardTest = ApiTest;

TEST_F(DashboardTest, ChecksRangeThenBucketThenTab) {
  struct Case {
    const char* query;
    const char* error;
  } cases[] = {
      {"from=5&to=1&tab=nope", "to must be after from"},
      {"tab=nope", "bucket: required (one of hour, dow, dom, month)"},
      {"tab=overview&bucket=", "bucket: required (one of hour, dow, dom, month)"},
      {"bucket=Hour&tab=nope", "unknown bucket \"Hour\""},
      {"bucket=hour&tab=Overview", "unknown tab \"Overview\""},
  };
  // Each case also breaks a later check, so the message shows the order of checks: range before
  // bucket, bucket before tab. An empty bucket counts as missing, and names are case-sensitive.
  for (const auto& c : cases) {
    http::Response r = call("GET", std::string("/api/dashboard?") + c.query);
    EXPECT_EQ(r.status, 400) << c.query;
    EXPECT_EQ(errorOf(r), c.error) << c.query;
  }
  http::Response today = call("GET", "/api/dashboard?bucket=month&tab=overview");
  // Without from and to, the range is today until now; on an empty database every list is empty,
  // extension_seen_at is null and no reminders member is present.
  EXPECT_EQ(today.status, 200) << "today until now by default";
  EXPECT_EQ(today.body.view(), R"({"buckets":[],"entity_category_buckets":[],"goals":[],"extension_seen_at":null})"
                               "\n");
}

TEST_F(DashboardTest, RemindersFollowTheNotificationSettings) {
  struct Case {
    store::NotifyChange settings;
    std::vector<std::string> members;  // of the reminders block; none: absent
  } cases[] = {
      {reminders(true, false, false), {}},
      {reminders(false, true, true), {}},
      {reminders(true, false, true), {"is_active", "streak_seconds", "break"}},
      {reminders(true, true, true), {"is_active", "streak_seconds", "activity", "break"}},
  };
  // The reminders block is absent when notifications are off or both reminder kinds are off;
  // otherwise its members follow the enabled kinds in a fixed order.
  for (const auto& c : cases) {
    ASSERT_TRUE(db->SetNotifySettings(c.settings));
    json::value v = parsed(call("GET", "/api/dashboard?bucket=hour&tab=overview"));
    if (c.members.empty()) {
      EXPECT_FALSE(v.as_object().contains("reminders")) << json::serialize(v);
    } else {
      EXPECT_EQ(keysOf(v.at("reminders")), c.members) << json::serialize(v);
      // Only the switches were set, so this threshold is what the settings hold by default.
      EXPECT_EQ(v.at("reminders").at("break"), json::parse(R"({"threshold_minutes":60})"));
    }
  }
}

TEST_F(DashboardTest, GoalsOfAPastRangeAreEvaluatedAtItsLastSecond) {
  // Yesterday, from the tests' UTC midnight.
  int64_t today = store::unixSeconds(std::chrono::system_clock::now()) / 86400 * 86400;
  int64_t yesterday = today - 86400;
  // Writes 24 records, one every 5 seconds from 01:00 UTC yesterday; each counts 5 seconds, so the
  // day totals 120 and the 100-second at_least goal is met.
  for (int64_t t = yesterday + 3600; t < yesterday + 3600 + 120; t += 5)
    ASSERT_TRUE(db->Record({store::fromUnixSeconds(t), "editor"}));
  store::Goal g;
  g.Kind = "app";
  g.TargetKey = "editor";
  g.Period = "daily";
  g.Direction = "at_least";
  g.Seconds = 100;
  ASSERT_TRUE(db->AddGoal(g));
  json::value v = parsed(call("GET", "/api/dashboard?bucket=hour&tab=overview&from=" + std::to_string(yesterday) +
                                         "&to=" + std::to_string(today)));
  // The goal is judged over the whole requested day, ending at the range's end rather than at now.
  json::value goal = v.at("goals").at(0);
  EXPECT_EQ(goal.at("period_start"), yesterday);
  EXPECT_EQ(goal.at("period_end"), today);
  EXPECT_EQ(goal.at("seconds_so_far"), 120);
  EXPECT_EQ(goal.at("status"), "met");
}

TEST_F(DashboardTest, EachTabHasItsOwnMembersInResponseOrder) {
  // With activity on and break off, both overview and all include reminders.
  ASSERT_TRUE(db->SetNotifySettings(reminders(true, true, false)));
  struct Case {
    const char* tab;
    std::vector<std::string> members;
  } cases[] = {
      {"overview", {"buckets", "entity_category_buckets", "goals", "reminders"}},
      {"categories", {"buckets", "entity_category_buckets"}},
      {"tags", {"entity_tag_buckets", "tag_summary", "tag_buckets", "tag_apps"}},
      {"apps", {"summary", "app_buckets"}},
      {"websites", {"website_summary", "website_buckets"}},
      {"all",
       {"summary", "apps", "buckets", "app_buckets", "app_residual_buckets", "entity_category_buckets",
        "entity_tag_buckets", "tag_summary", "tag_buckets", "tag_apps", "website_summary", "websites",
        "website_buckets", "tag_colors", "goals", "reminders"}},
  };
  for (auto& c : cases) {
    // extension_seen_at closes the object of every tab.
    c.members.push_back("extension_seen_at");
    EXPECT_EQ(keysOf(parsed(call("GET", std::string("/api/dashboard?bucket=dow&tab=") + c.tab))), c.members) << c.tab;
  }
}

TEST_F(DashboardTest, AFailedReadAnswers500WithTheFirstFailureInReadingOrder) {
  // Without the hourly table every summary of application time fails; the
  // website summaries still work.
  auto raw = store::db::Conn::open(dir.file("kelvo.db"));
  ASSERT_TRUE(raw);
  // A second connection to the fixture's database file drops the table while the server keeps
  // running.
  ASSERT_TRUE(raw->exec("DROP TABLE hourly"));
  struct Case {
    const char* tab;
    const char* error;  // "": no failure
  } cases[] = {
      {"overview", "query summary by bucket: no such table: hourly"},
      {"all", "query summary by bucket: no such table: hourly"},
      {"tags", "query summary by tag: no such table: hourly"},
      {"apps", "query summary by app: no such table: hourly"},
      {"websites", ""},
  };
  // The all tab reports the bucket summary failure, meaning that read comes before its other
  // reads; the websites tab never touches the hourly table and answers 200.
  for (const auto& c : cases) {
    http::Response r = call("GET", std::string("/api/dashboard?bucket=hour&tab=") + c.tab);
    if (*c.error == 0) {
      EXPECT_EQ(r.status, 200) << c.tab;
      continue;
    }
    EXPECT_EQ(r.status, 500) << c.tab;
    EXPECT_EQ(errorOf(r), c.error) << c.tab;
  }
}

class CatalogTest : public ApiTest {
 protected:
  Options options() override {
    Options o;
    // The member is read at each call, so the test can change update between requests.
    o.updates = [this] { return update; };
    // Only "editor" has an icon.
    o.hasAppIcon = [](const std::string& app) { return app == "editor"; };
    return o;
  }
  std::optional<Release> update;
};

TEST_F(CatalogTest, ShowsFocusTotalsIconsTheUpdateAndTheContactTime) {
  // One record counts 5 seconds and sets data_from to its time.
  ASSERT_TRUE(db->Record({store::fromUnixSeconds(1709294400), "editor"}));
  // An application that was registered but never had the focus.
  auto raw = store::db::Conn::open(dir.file("kelvo.db"));
  ASSERT_TRUE(raw);
  // The catalog must list this app with zero totals even though it has no focus records.
  ASSERT_TRUE(raw->exec("INSERT INTO apps (name, category, tag, title, color, is_browser, created_at) "
                        "VALUES ('idle', 'neutral', '', '', '', 1, 0)"));
  // The setup issue and the extension contact time are reported through the server, not through
  // the database.
  server->ReportSetupIssue(kDatabaseRecovered);
  server->BumpExtensionSeen();

  json::value v = parsed(call("GET", "/api/catalog"));
  json::array apps = v.at("apps").as_array();
  ASSERT_EQ(apps.size(), 2u) << json::serialize(v);
  std::map<std::string, json::value> byName;
  for (const auto& a : apps) byName[std::string(a.at("name").as_string())] = a;
  EXPECT_EQ(byName["editor"].at("lifetime_seconds"), 5);
  EXPECT_EQ(byName["editor"].at("recent_seconds"), 5);
  EXPECT_EQ(byName["editor"].at("has_icon"), true);
  EXPECT_EQ(byName["idle"].at("lifetime_seconds"), 0);
  EXPECT_EQ(byName["idle"].at("recent_seconds"), 0);
  EXPECT_EQ(byName["idle"].at("has_icon"), false);
  EXPECT_EQ(byName["idle"].at("is_browser"), true);
  EXPECT_EQ(v.at("setup_issues"), json::parse(R"(["database_recovered"])"));
  EXPECT_GT(v.at("extension_seen_at").as_int64(), 0);
  EXPECT_EQ(v.at("data_from"), 1709294400);
  // With no update offer the member is left out rather than set to null.
  EXPECT_FALSE(v.as_object().contains("update"));

  // An empty URL is left out of the update object.
  update = Release{"2.0.0", ""};
  EXPECT_EQ(parsed(call("GET", "/api/catalog")).at("update"), json::parse(R"({"version":"2.0.0"})"));
  update = Release{"2.0.0", "https://example.com/kelvo"};
  EXPECT_EQ(parsed(call("GET", "/api/catalog")).at("update"),
            json::parse(R"({"version":"2.0.0","url":"https://example.com/kelvo"})"));
}

}  // namespace
}  // namespace kelvo::api
