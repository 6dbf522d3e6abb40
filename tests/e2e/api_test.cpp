// The JSON API in the real tracker, over a database filled through the
// store before the tracker starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "history/history.h"
#include "store/db.h"
#include "store/store.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "support/tracker.h"
#include "support/x_session.h"
#include "tracker_store.h"

namespace kelvo {
namespace {

namespace json = boost::json;
using testing::HttpReply;

// 2024-03-01 00:00:00 UTC; the tests run with TZ=UTC.
constexpr int64_t kDay = 1709251200;

// Builds a goal with just the fields named here set; the rest keep their defaults.
store::Goal goal(std::string kind, std::string key, std::string period, std::string direction, int64_t seconds) {
  store::Goal g;
  g.Kind = std::move(kind);
  g.TargetKey = std::move(key);
  g.Period = std::move(period);
  g.Direction = std::move(direction);
  g.Seconds = seconds;
  return g;
}

// A change with only category and tag set, used for both apps and websites.
store::AppChange classified(std::string category, std::string tag) {
  store::AppChange c;
  c.Category = std::move(category);
  c.Tag = std::move(tag);
  return c;
}

// Member names in the object's own order, so comparing them checks order as well as presence.
std::vector<std::string> keysOf(const json::value& v) {
  std::vector<std::string> keys;
  for (const auto& m : v.as_object()) keys.emplace_back(m.key());
  return keys;
}

// Opens the tracker's database through the store before the tracker starts, so tests can fill it
// and later read it back while the tracker runs.
class Api : public ::testing::Test {
 protected:
  // The tracker's database, opened before the tracker starts (both may use
  // it at once).
  store::Store& db() { return store_.get(); }
  // The store and the raw connections in fillOneDay and elsewhere both open kelvo.db under this
  // directory.
  std::string dataDir() const { return home.path() + "/kelvo"; }
  // Without a display unless given one, so that nothing but the test
  // writes activity.
  void start(const std::string& display = "") {
    // DISPLAY is empty by default, so the tracker gets no display to sample.
    ASSERT_NO_FATAL_FAILURE(tracker.start(home.path(), {{"DISPLAY", display}}));
  }
  HttpReply call(const std::string& method, const std::string& path, const std::string& body = "") {
    return tracker.call(client, method, path, body);
  }
  // Invalid JSON records a failure but still returns the parsed value, which is then null.
  static json::value parsed(const HttpReply& r) {
    boost::system::error_code ec;
    json::value v = json::parse(r.body, ec);
    EXPECT_FALSE(ec) << r.body;
    return v;
  }
  // The tracker is stopped before the store closes, so it is never left running on a closed store.
  void TearDown() override {
    if (tracker.running()) tracker.stop();
    store_.close();
  }

  // A day of use: an editor, a browser on a tracked website, a tag colour,
  // a goal, reminders on, an extension seen, a pending recovery notice.
  void fillOneDay() {
    store::Store& s = db();
    // One sample every 5 seconds: 120 editor samples from 10:00 make 600 seconds, and 60 browser
    // samples from 11:00 make 300.
    for (int64_t t = kDay + 10 * 3600; t < kDay + 10 * 3600 + 600; t += 5)
      ASSERT_TRUE(s.Record({store::fromUnixSeconds(t), "editor"}));
    for (int64_t t = kDay + 11 * 3600; t < kDay + 11 * 3600 + 300; t += 5)
      ASSERT_TRUE(s.Record({store::fromUnixSeconds(t), "browser"}));
    ASSERT_TRUE(s.MarkBrowser("browser"));
    ASSERT_TRUE(s.AddWebsite("example.com", classified("distracting", "fun")));
    // Website samples land on the same instants as the browser samples, so all 300 browser seconds
    // belong to example.com.
    for (int64_t t = kDay + 11 * 3600; t < kDay + 11 * 3600 + 300; t += 5)
      ASSERT_TRUE(s.RecordWebsiteSample({store::fromUnixSeconds(t), "example.com", "/", "browser"}));
    ASSERT_TRUE(s.UpdateApp("editor", classified("productive", "work")));
    ASSERT_TRUE(s.SetTagColor("work", "#336699"));
    ASSERT_TRUE(s.AddGoal(goal("total", "", "daily", "at_most", 600)));
    store::NotifyChange reminders;
    reminders.Enabled = true;
    reminders.ActivityEnabled = true;
    ASSERT_TRUE(s.SetNotifySettings(reminders));
    ASSERT_TRUE(s.SetExtensionSeenAt(kDay + 12 * 3600));
    // A direct connection writes the recovery marker into meta, which makes database_recovered
    // show up as a setup issue.
    auto raw = store::db::Conn::open(dataDir() + "/kelvo.db");
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->exec("INSERT INTO meta (key, value) VALUES ('database_recovered_at', '1709294400')"));
  }
  // Exactly one day from kDay, in hourly buckets, for the named tab.
  std::string dayQuery(const std::string& tab) const {
    return "/api/dashboard?from=" + std::to_string(kDay) + "&to=" + std::to_string(kDay + 86400) +
           "&bucket=hour&tab=" + tab;
  }

  testing::TempDir home;
  testing::Tracker tracker;
  testing::HttpClient client;

 private:
  // Declared after home and initialised from dataDir(), which reads home; members are built in
  // declaration order, so home already exists.
  testing::TrackerStore store_{dataDir()};
};

TEST_F(Api, HealthReportsThePlatformAndTheStore) {
  // In the current hour, so that the roll-up at start leaves them pending.
  int64_t last = store::unixSeconds(std::chrono::system_clock::now()) / 5 * 5;
  ASSERT_TRUE(db().Record({store::fromUnixSeconds(last - 5), "editor"}));
  ASSERT_TRUE(db().Record({store::fromUnixSeconds(last), "browser"}));
  ASSERT_NO_FATAL_FAILURE(start());
  HttpReply r = call("GET", "/api/health");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("Cache-Control"), "no-store");
  json::object h = parsed(r).as_object();
  EXPECT_EQ(h.at("ok"), true);
  EXPECT_EQ(h.at("os"), "linux");
  EXPECT_FALSE(h.at("version").as_string().empty());
  EXPECT_FALSE(h.at("monitor").as_string().empty());
  EXPECT_EQ(h.at("apps"), 2);
  EXPECT_EQ(h.at("samples_pending_rollup"), 2);
  EXPECT_EQ(h.at("last_sample_ts"), last);

  HttpReply wrongMethod = call("POST", "/api/health", "{}");
  // A wrong method on this route gets the plain 404 text, not a 405.
  EXPECT_EQ(wrongMethod.status, 404);
  EXPECT_EQ(wrongMethod.body, "404 page not found\n");
}

TEST_F(Api, HealthNamesTheSamplerTheMonitorTaskPublished) {
  // "starting" until the monitor task has published.
  auto published = [&] {
    for (int i = 0; i < 200; ++i) {
      json::value name = parsed(call("GET", "/api/health")).at("monitor");
      if (name != "starting") return name;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return json::value("starting");
  };
  ASSERT_NO_FATAL_FAILURE(start());
  // Without a display, no sampler is available.
  EXPECT_EQ(published(), "unavailable");
  tracker.stop();

  testing::XSession x;
  if (!x.started()) GTEST_SKIP() << "no X server for this test: " << x.failure();
  ASSERT_NO_FATAL_FAILURE(start(x.display()));
  EXPECT_EQ(published(), "X11");
}

TEST_F(Api, TheRecoveryNoticeIsDismissedForGood) {
  // Touching db() opens the store first, so the raw connection finds the database with its meta
  // table.
  db();
  auto raw = store::db::Conn::open(dataDir() + "/kelvo.db");
  ASSERT_TRUE(raw);
  ASSERT_TRUE(raw->exec("INSERT INTO meta (key, value) VALUES ('database_recovered_at', '1709294400')"));
  ASSERT_NO_FATAL_FAILURE(start());
  // The tracker reports the recovery time in its log at start.
  EXPECT_TRUE(tracker.child().waitForErr("recovered_at=1709294400")) << tracker.child().errSoFar();
  HttpReply r = call("DELETE", "/api/setup-issues/database_recovered");
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.body, "");
  // After the DELETE the store itself no longer has a notice pending.
  auto pending = db().RecoveryNoticePending();
  ASSERT_TRUE(pending);
  EXPECT_FALSE(*pending);
}

TEST_F(Api, ErrorBodiesOfBadRequests) {
  ASSERT_NO_FATAL_FAILURE(start());
  struct Case {
    std::string method, path, body;
    std::string error;  // the start of the error text
  } cases[] = {
      {"GET", "/api/dashboard?from=100&to=100&bucket=hour", "", "to must be after from"},
      {"GET", "/api/dashboard?from=abc&bucket=hour", "", "from: "},
      {"GET", "/api/dashboard?to=x1", "", "to: "},
      {"GET", "/api/dashboard?from=100&to=200", "", "bucket: required (one of hour, dow, dom, month)"},
      {"GET", "/api/dashboard?bucket=week", "", "unknown bucket \"week\""},
      {"GET", "/api/dashboard?bucket=hour&tab=Overview", "", "unknown tab \"Overview\""},
      {"PUT", "/api/goals/1", R"({"seconds":60,"color":"red"})", "invalid request body: "},
      {"POST", "/api/goals", "[1]", "invalid request body: "},
      {"POST", "/api/goals", R"({"kind":"total","seconds":"60"})", "invalid request body: "},
      {"PUT", "/api/goals/order", "", "invalid request body: "},
      {"POST", "/api/goals", R"({"kind":"total","seconds":60})" + std::string(65537 - 29, ' '),
       "invalid request body: "},
  };
  for (const auto& c : cases) {
    HttpReply r = call(c.method, c.path, c.body);
    EXPECT_EQ(r.status, 400) << c.path << " " << r.body;
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    json::value v = parsed(r);
    ASSERT_TRUE(v.is_object()) << r.body;
    // Each 400 body is an object with only the error member, whose text must start with the case's
    // expected prefix.
    EXPECT_EQ(keysOf(v), std::vector<std::string>{"error"}) << r.body;
    EXPECT_TRUE(std::string(v.at("error").as_string()).starts_with(c.error)) << r.body;
  }
  for (auto [method, path] :
       {std::pair{"POST", "/api/dashboard"}, {"PATCH", "/api/goals/1"}, {"PUT", "/api/catalog"}}) {
    // Methods a route does not serve fall through to the plain 404, like unknown paths.
    HttpReply r = call(method, path, "{}");
    EXPECT_EQ(r.status, 404) << method << " " << path;
    EXPECT_EQ(r.body, "404 page not found\n");
  }
  // After all the rejected requests the server still answers normally.
  EXPECT_EQ(call("GET", "/api/goals").status, 200) << "the server still answers";
}

TEST_F(Api, EveryTabHasExactlyItsMembersInOrder) {
  ASSERT_NO_FATAL_FAILURE(fillOneDay());
  ASSERT_NO_FATAL_FAILURE(start());
  // The full member list, in the order the reply must carry it; "all" and an empty tab both return
  // it.
  const std::vector<std::string> all = {
      "summary",      "apps",       "buckets",          "app_buckets",     "app_residual_buckets",
      "entity_category_buckets",    "entity_tag_buckets", "tag_summary",   "tag_buckets",
      "tag_apps",     "website_summary", "websites",    "website_buckets", "tag_colors",
      "goals",        "reminders",  "extension_seen_at", "setup_issues"};
  const std::vector<std::pair<std::string, std::vector<std::string>>> tabs = {
      {"overview", {"buckets", "entity_category_buckets", "goals", "reminders", "extension_seen_at", "setup_issues"}},
      {"categories", {"buckets", "entity_category_buckets", "extension_seen_at", "setup_issues"}},
      {"tags",
       {"entity_tag_buckets", "tag_summary", "tag_buckets", "tag_apps", "extension_seen_at", "setup_issues"}},
      {"apps", {"summary", "app_buckets", "extension_seen_at", "setup_issues"}},
      {"websites", {"website_summary", "website_buckets", "extension_seen_at", "setup_issues"}},
      {"all", all},
      {"", all},
  };
  for (const auto& [tab, members] : tabs) {
    HttpReply r = call("GET", dayQuery(tab));
    ASSERT_EQ(r.status, 200) << tab << " " << r.body;
    json::value v = parsed(r);
    EXPECT_EQ(keysOf(v), members) << tab;
    // On the filled day every array member is non-empty, so no tab can pass with empty lists.
    for (const auto& m : v.as_object()) {
      if (m.value().is_array()) {
        EXPECT_FALSE(m.value().as_array().empty()) << tab << " " << m.key();
      }
    }
    // extension_seen_at and setup_issues come with every tab.
    EXPECT_EQ(v.at("extension_seen_at"), kDay + 12 * 3600);
    EXPECT_EQ(v.at("setup_issues"), json::parse(R"(["database_recovered"])"));
  }

  json::value v = parsed(call("GET", dayQuery("all")));
  EXPECT_EQ(v.at("summary"), json::parse(R"([
      {"app":"editor","category":"productive","tag":"work","title":"","color":"","seconds":600},
      {"app":"browser","category":"neutral","tag":"","title":"","color":"","seconds":300}])"));
  EXPECT_EQ(v.at("website_summary"), json::parse(R"([
      {"host":"example.com","category":"distracting","tag":"fun","title":"","color":"","seconds":300}])"));
  // The 11:00 hour counts 300 distracting seconds, not neutral ones: the browser time goes to
  // example.com, whose category is distracting.
  EXPECT_EQ(v.at("buckets"), json::parse(R"([
      {"bucket":10,"productive":600,"neutral":0,"distracting":0,"personal":0},
      {"bucket":11,"productive":0,"neutral":0,"distracting":300,"personal":0}])"));
  EXPECT_EQ(v.at("tag_colors"), json::parse(R"({"work":"#336699"})"));
  json::object goal = v.at("goals").as_array().at(0).as_object();
  // The at_most goal of 600 seconds met 600 editor plus 300 browser seconds, 900 in all; 900 / 600
  // is 150 percent, so it is breached.
  EXPECT_EQ(goal.at("seconds_so_far"), 900) << "evaluated on the day shown, not today";
  EXPECT_EQ(goal.at("period_start"), kDay);
  EXPECT_EQ(goal.at("period_end"), kDay + 86400);
  EXPECT_EQ(goal.at("percent"), 150);
  EXPECT_EQ(goal.at("status"), "breached");
  json::object reminders = v.at("reminders").as_object();
  EXPECT_EQ(keysOf(reminders), (std::vector<std::string>{"is_active", "streak_seconds", "activity"}));
  // fillOneDay set only the enabled flags, so the threshold of 50 minutes is the value the tracker
  // reports without one being set.
  EXPECT_EQ(reminders.at("activity"), json::parse(R"({"threshold_minutes":50})"));
  json::object editor = v.at("apps").as_array().at(0).as_object();
  EXPECT_EQ(keysOf(editor), (std::vector<std::string>{"name", "category", "tag", "title", "color", "has_icon",
                                                      "is_browser", "lifetime_seconds", "recent_seconds"}));

  HttpReply empty = call("GET", "/api/dashboard?from=100&to=200&bucket=dow&tab=apps");
  // An empty range still yields empty arrays; 33 characters reach the first letter of the member
  // after app_buckets.
  EXPECT_EQ(empty.body.substr(0, 33), R"({"summary":[],"app_buckets":[],"e)") << empty.body;
}

TEST_F(Api, TheCatalogOfAnEmptyDatabase) {
  ASSERT_NO_FATAL_FAILURE(start());
  HttpReply r = call("GET", "/api/catalog");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Cache-Control"), "no-store");
  // Reading address bars is on by default, but this platform has no reader.
  EXPECT_EQ(r.body,
            R"({"apps":[],"websites":[],"tag_colors":{},"extension_seen_at":null,"native_browser_sampling":true,)"
            R"("native_browser_active":false,"native_browser_blocked":false,"native_browser_supported":false,)"
            R"("setup_issues":[],"data_from":null})"
            "\n");
}

TEST_F(Api, TheCatalogListsTheRegistry) {
  ASSERT_NO_FATAL_FAILURE(fillOneDay());
  ASSERT_NO_FATAL_FAILURE(start());
  json::value v = parsed(call("GET", "/api/catalog"));
  EXPECT_EQ(v.at("websites"), json::parse(R"([
      {"host":"example.com","category":"distracting","tag":"fun","title":"","color":""}])"));
  EXPECT_EQ(v.at("apps").as_array().size(), 2u);
  // data_from is the earliest recorded sample, the editor's first at 10:00.
  EXPECT_EQ(v.at("data_from"), kDay + 10 * 3600);
  EXPECT_EQ(v.at("extension_seen_at"), kDay + 12 * 3600);
  EXPECT_EQ(v.at("setup_issues"), json::parse(R"(["database_recovered"])"));
  EXPECT_EQ(call("DELETE", "/api/setup-issues/database_recovered").status, 204);
  // Once the notice is dismissed the catalog lists no setup issues.
  EXPECT_EQ(parsed(call("GET", "/api/catalog")).at("setup_issues"), json::array());
}

TEST_F(Api, GoalsAreAddedChangedReorderedAndDeleted) {
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(call("GET", "/api/goals").body, "[]\n");

  // Taken before the POST so created_at can be bounded from below.
  int64_t before = store::unixSeconds(std::chrono::system_clock::now());
  HttpReply added =
      call("POST", "/api/goals", R"({"kind":"total","target_key":"","direction":"at_most","seconds":3600})");
  ASSERT_EQ(added.status, 201) << added.body;
  json::object g = parsed(added).as_object();
  EXPECT_EQ(keysOf(g), (std::vector<std::string>{"id", "kind", "target_key", "period", "direction", "seconds",
                                                 "enabled", "created_at"}));
  // A goal posted without period or enabled is daily and enabled.
  EXPECT_EQ(g.at("period"), "daily");
  EXPECT_EQ(g.at("enabled"), true);
  EXPECT_GE(g.at("created_at").as_int64(), before);
  int64_t total = g.at("id").as_int64();

  struct Case {
    std::string method, path, body;
    long status;
    std::string reply;  // the whole body, or "" for none
  } cases[] = {
      {"POST", "/api/goals", R"({"kind":"total","target_key":"","direction":"at_most","seconds":3600})", 409,
       R"({"error":"this goal already exists","code":"goal_exists"})"},
      {"POST", "/api/goals", R"({"kind":"total","direction":"at_least","period":"daily","seconds":90000})", 400,
       R"({"error":"invalid goal: the time is longer than the period","code":"goal_too_long"})"},
      {"POST", "/api/goals", R"({"kind":"total","direction":"at_least","seconds":0})", 400,
       R"({"error":"invalid goal: seconds must be > 0"})"},
      {"POST", "/api/goals", R"({"kind":"total","direction":"at_least"})", 400,
       R"({"error":"invalid goal: seconds must be > 0"})"},
      {"PUT", "/api/goals/7", "{}", 400, R"({"error":"seconds, enabled, direction, or active required"})"},
      {"PUT", "/api/goals/999", R"({"enabled":false})", 404, R"({"error":"goal 999: not found"})"},
      {"DELETE", "/api/goals/999", "", 404, R"({"error":"goal 999: not found"})"},
      {"PUT", "/api/goals/" + std::to_string(total), R"({"seconds":90000})", 400,
       R"({"error":"invalid goal: the time is longer than the period","code":"goal_too_long"})"},
      {"PUT", "/api/goals/" + std::to_string(total), R"({"direction":"sideways"})", 400,
       R"({"error":"invalid goal: direction must be at_least or at_most"})"},
      {"PUT", "/api/goals/" + std::to_string(total), R"({"active":false,"enabled":true})", 204, ""},
  };
  for (const auto& c : cases) {
    HttpReply r = call(c.method, c.path, c.body);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body;
    EXPECT_EQ(r.body, c.reply.empty() ? "" : c.reply + "\n") << c.method << " " << c.path << " " << c.body;
  }
  HttpReply badID = call("PUT", "/api/goals/abc", R"({"enabled":true})");
  EXPECT_EQ(badID.status, 400);
  EXPECT_TRUE(std::string(parsed(badID).at("error").as_string()).starts_with("bad id: ")) << badID.body;
  // The goal had active false and enabled true sent together, and ends up disabled.
  EXPECT_EQ(parsed(call("GET", "/api/goals")).at(0).at("enabled"), false) << "active wins over enabled";

  // A tag goal is stored with the tag's spelling.
  ASSERT_TRUE(db().Record({store::fromUnixSeconds(kDay), "editor"}));
  ASSERT_TRUE(db().UpdateApp("editor", classified("neutral", "work")));
  HttpReply tag = call("POST", "/api/goals",
                       R"({"kind":"tag","target_key":" Work ","direction":"at_least","period":"weekly",)"
                       R"("seconds":7200,"enabled":false})");
  ASSERT_EQ(tag.status, 201) << tag.body;
  EXPECT_EQ(parsed(tag).at("target_key"), "work");
  EXPECT_EQ(parsed(tag).at("enabled"), false);
  int64_t tagID = parsed(tag).at("id").as_int64();
  HttpReply third = call("POST", "/api/goals",
                         R"({"kind":"category","target_key":"productive","direction":"at_least","seconds":3600})");
  int64_t catID = parsed(third).at("id").as_int64();

  // Goal ids in the order GET /api/goals lists them.
  auto order = [&] {
    std::vector<int64_t> ids;
    json::value goals = parsed(call("GET", "/api/goals"));
    for (const auto& goal : goals.as_array()) ids.push_back(goal.at("id").as_int64());
    return ids;
  };
  // Builds the {"ids":[...]} body for the reorder route.
  auto ids = [](std::vector<int64_t> list) {
    std::string out = R"({"ids":[)";
    for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + std::to_string(list[i]);
    return out + "]}";
  };
  EXPECT_EQ(order(), (std::vector<int64_t>{total, tagID, catID}));
  EXPECT_EQ(call("PUT", "/api/goals/order", ids({catID, tagID, total})).status, 204);
  EXPECT_EQ(order(), (std::vector<int64_t>{catID, tagID, total}));
  // An order that leaves a goal out, repeats one or names an unknown id is refused with 409 and
  // leaves the order unchanged.
  for (const auto& stale : {ids({catID, total}), ids({catID, tagID, total, total}), ids({catID, tagID, 999})}) {
    HttpReply r = call("PUT", "/api/goals/order", stale);
    EXPECT_EQ(r.status, 409) << stale;
    EXPECT_EQ(r.body, R"({"error":"the order must list every goal once","code":"goal_order_stale"})"
                      "\n");
  }
  EXPECT_EQ(order(), (std::vector<int64_t>{catID, tagID, total})) << "a refused order changes nothing";

  EXPECT_EQ(call("DELETE", "/api/goals/" + std::to_string(tagID)).status, 204);
  EXPECT_EQ(order(), (std::vector<int64_t>{catID, total}));
}

// Seconds per key of a summary list: the key joins the named members.
std::map<std::string, int64_t> secondsByKey(const json::value& list, std::vector<std::string> keyMembers,
                                            const std::string& secondsMember = "seconds") {
  // Each key is the JSON text of the named members joined with "|", for example bucket 10 and app
  // "editor" give 10|"editor"|; rows that share a key add their seconds.
  std::map<std::string, int64_t> out;
  for (const auto& row : list.as_array()) {
    std::string key;
    for (const auto& m : keyMembers) key += json::serialize(row.at(m)) + "|";
    out[key] += row.at(secondsMember).as_int64();
  }
  return out;
}

// The same from the store's records, through their JSON form's names.
template <typename T>
std::map<std::string, int64_t> secondsByKey(const Result<std::vector<T>>& rows,
                                            std::function<json::object(const T&)> toJSON,
                                            std::vector<std::string> keyMembers,
                                            const std::string& secondsMember = "seconds") {
  // Store rows go through the same JSON member names as the dashboard, so both sides are keyed
  // identically before they are compared.
  EXPECT_TRUE(rows) << rows.error().message();
  json::array list;
  for (const T& row : *rows) list.push_back(toJSON(row));
  return secondsByKey(list, std::move(keyMembers), secondsMember);
}

TEST_F(Api, DashboardTotalsAgreeWithTheStoreOnAGeneratedHistory) {
  // Ends with the current hour, so its raw samples outlive the roll-up at start.
  bench::HistoryOptions o;
  int64_t now = store::unixSeconds(std::chrono::system_clock::now());
  // o.end is the start of the next hour: with now = 7300 it is 7200 + 3600 = 10800.
  o.end = now - now % 3600 + 3600;
  o.days = 60;
  ::mkdir(dataDir().c_str(), 0700);
  auto facts = bench::generateHistory(dataDir() + "/kelvo.db", o);
  ASSERT_TRUE(facts) << facts.error().message();
  ASSERT_NO_FATAL_FAILURE(start());
  store::Store& s = db();

  using store::Bucket;
  struct View {
    int64_t from, to;
    Bucket bucket;
    std::string name;
  } views[] = {
      {o.end - 86400, o.end, Bucket::Hour, "hour"},
      {o.end - 7 * 86400, o.end, Bucket::DayOfWeek, "dow"},
      {o.end - 31 * 86400 + 1234, o.end - 1800, Bucket::DayOfMonth, "dom"},
      {facts->start - 86400, o.end + 86400, Bucket::Month, "month"},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    HttpReply r = call("GET", "/api/dashboard?tab=all&bucket=" + v.name + "&from=" + std::to_string(v.from) +
                                  "&to=" + std::to_string(v.to));
    ASSERT_EQ(r.status, 200) << r.body;
    json::value d = parsed(r);
    // The store is asked about the same range as the dashboard, with the same bucket kind where
    // the query takes one.
    auto from = store::fromUnixSeconds(v.from), to = store::fromUnixSeconds(v.to);

    auto app = [](const store::AppSummary& x) { return json::object{{"app", x.App}, {"seconds", x.Seconds}}; };
    EXPECT_EQ(secondsByKey(d.at("summary"), {"app"}),
              secondsByKey<store::AppSummary>(s.SummaryByApp(from, to), app, {"app"}));
    auto bucketApp = [](const store::BucketAppSummary& x) {
      return json::object{{"bucket", x.Bucket}, {"app", x.App}, {"seconds", x.Seconds}};
    };
    EXPECT_EQ(secondsByKey(d.at("app_buckets"), {"bucket", "app"}),
              secondsByKey<store::BucketAppSummary>(s.SummaryByBucketAndApp(from, to, v.bucket), bucketApp,
                                                    {"bucket", "app"}));
    EXPECT_EQ(secondsByKey(d.at("app_residual_buckets"), {"bucket", "app"}),
              secondsByKey<store::BucketAppSummary>(s.SummaryByBucketAndAppResidual(from, to, v.bucket), bucketApp,
                                                    {"bucket", "app"}));
    auto entityCategory = [](const store::BucketEntityCategorySummary& x) {
      return json::object{{"bucket", x.Bucket}, {"kind", x.Kind}, {"name", x.Name}, {"category", x.Category},
                          {"seconds", x.Seconds}};
    };
    EXPECT_EQ(secondsByKey(d.at("entity_category_buckets"), {"bucket", "kind", "name", "category"}),
              secondsByKey<store::BucketEntityCategorySummary>(
                  s.SummaryByBucketEntityAndCategory(from, to, v.bucket), entityCategory,
                  {"bucket", "kind", "name", "category"}));
    auto entityTag = [](const store::BucketEntityTagSummary& x) {
      return json::object{{"bucket", x.Bucket}, {"kind", x.Kind}, {"name", x.Name}, {"tag", x.Tag},
                          {"seconds", x.Seconds}};
    };
    EXPECT_EQ(secondsByKey(d.at("entity_tag_buckets"), {"bucket", "kind", "name", "tag"}),
              secondsByKey<store::BucketEntityTagSummary>(s.SummaryByBucketEntityAndTag(from, to, v.bucket),
                                                          entityTag, {"bucket", "kind", "name", "tag"}));
    auto tag = [](const store::TagSummary& x) { return json::object{{"tag", x.Tag}, {"seconds", x.Seconds}}; };
    EXPECT_EQ(secondsByKey(d.at("tag_summary"), {"tag"}),
              secondsByKey<store::TagSummary>(s.SummaryByTag(from, to), tag, {"tag"}));
    auto bucketTag = [](const store::BucketTagSummary& x) {
      return json::object{{"bucket", x.Bucket}, {"tag", x.Tag}, {"seconds", x.Seconds}};
    };
    EXPECT_EQ(secondsByKey(d.at("tag_buckets"), {"bucket", "tag"}),
              secondsByKey<store::BucketTagSummary>(s.SummaryByBucketAndTag(from, to, v.bucket), bucketTag,
                                                    {"bucket", "tag"}));
    auto tagApp = [](const store::AppByTagSummary& x) {
      return json::object{{"tag", x.Tag}, {"app", x.Name}, {"kind", x.Kind}, {"seconds", x.Seconds}};
    };
    EXPECT_EQ(secondsByKey(d.at("tag_apps"), {"tag", "app", "kind"}),
              secondsByKey<store::AppByTagSummary>(s.SummaryByTagAndApp(from, to), tagApp, {"tag", "app", "kind"}));
    auto website = [](const store::WebsiteSummary& x) {
      return json::object{{"host", x.Host}, {"seconds", x.Seconds}};
    };
    EXPECT_EQ(secondsByKey(d.at("website_summary"), {"host"}),
              secondsByKey<store::WebsiteSummary>(s.SummaryByWebsite(from, to), website, {"host"}));
    auto bucketWebsite = [](const store::BucketWebsiteSummary& x) {
      return json::object{{"bucket", x.Bucket}, {"host", x.Host}, {"seconds", x.Seconds}};
    };
    EXPECT_EQ(secondsByKey(d.at("website_buckets"), {"bucket", "host"}),
              secondsByKey<store::BucketWebsiteSummary>(s.SummaryByBucketAndWebsite(from, to, v.bucket),
                                                        bucketWebsite, {"bucket", "host"}));

    // The category columns add up to the store's attributed time per category.
    auto categories = s.SummaryByCategoryRange(from, to);
    ASSERT_TRUE(categories);
    int64_t shown = 0;
    for (const char* c : {"productive", "neutral", "distracting", "personal"}) {
      int64_t column = 0;
      for (const auto& b : d.at("buckets").as_array()) column += b.at(c).as_int64();
      EXPECT_EQ(column, categories->contains(c) ? categories->at(c) : 0) << c;
      shown += column;
    }
    // A view with no time at all would let every comparison pass vacuously.
    EXPECT_GT(shown, 0);
  }
}

}  // namespace
}  // namespace kelvo
