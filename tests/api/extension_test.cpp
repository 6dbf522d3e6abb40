// The browser-extension routes over a real database, with a scripted
// sampler standing in for the desktop.
#include <gtest/gtest.h>

#include <atomic>

#include "api/fixture.h"
#include "store/db.h"

namespace kelvo::api {
namespace {

using namespace std::chrono_literals;

// Answers the focused application; what it says can change between calls.
class ScriptedSampler : public monitor::Sampler, public monitor::AppSampler {
 public:
  // Both entry points return the same scripted answer, so a test passes whichever of the two the
  // server calls.
  Result<monitor::Sample> Sample() override { return FocusedApp(); }
  // The answer is read under mu, since focus() can replace it between reports.
  Result<monitor::Sample> FocusedApp() override {
    std::lock_guard lock(mu);
    return next;
  }
  Result<> Close() override { return {}; }
  // The default idle of 2s stays under the 60s threshold that options() sets, so the user counts
  // as active. Passing 60s makes them idle.
  void focus(std::string app, std::chrono::milliseconds idle = 2s) {
    std::lock_guard lock(mu);
    monitor::Sample s;
    s.App = std::move(app);
    s.IdleTime = idle;
    next = s;
  }
  std::mutex mu;
  // The initial answer is an empty sample. A test can also assign a failure here directly.
  Result<monitor::Sample> next = monitor::Sample{};
};

class ExtensionTest : public ApiTest {
 protected:
  // Installs the scripted sampler as the server's monitor and adds a dotted and a dotless website.
  // It also makes Firefox and Chromium browser candidates, so reports from either need no rescan.
  void SetUp() override {
    ApiTest::SetUp();
    server->SetMonitor("X11", sampler);
    ASSERT_TRUE(db->AddWebsite("example.com", {}));
    ASSERT_TRUE(db->AddWebsite("intranet", {}));
    std::string known[] = {"Firefox", "Chromium"};
    db->SetBrowserCandidates(known);
  }
  // The rescan hook counts its calls and then runs onRescan, if set, so a test can change the
  // candidates the way a real rescan would.
  Options options() override {
    Options o;
    o.idleThreshold = 60s;
    o.rescanBrowsers = [this] {
      ++rescans;
      if (onRescan) onRescan();
    };
    return o;
  }

  http::Response report(const std::string& body) { return call("POST", "/api/browser-tab", body); }
  // "rule:app" of every website sample.
  std::string recorded() {
    auto raw = store::db::Conn::open(dir.file("kelvo.db"));
    EXPECT_TRUE(raw);
    auto v = raw->queryText(
        "SELECT COALESCE(group_concat(s.host || ':' || a.name, ','), '') FROM website_samples w"
        " JOIN websites s ON s.id = w.website_id JOIN apps a ON a.id = w.app_id");
    EXPECT_TRUE(v);
    return v->value_or("");
  }
  bool isBrowser(const std::string& name) {
    auto apps = db->ListApps();
    EXPECT_TRUE(apps);
    for (const auto& a : *apps)
      if (a.Name == name) return a.IsBrowser;
    return false;
  }
  static std::string codeOf(const http::Response& r) {
    auto v = parsed(r);
    return v.is_object() && v.as_object().contains("code") ? std::string(v.at("code").as_string()) : "";
  }

  std::shared_ptr<ScriptedSampler> sampler = std::make_shared<ScriptedSampler>();
  std::atomic<int> rescans = 0;
  std::function<void()> onRescan;
};

// The host "Example.COM" is recorded under the lowercase rule against the focused app. The app is
// flagged as a browser, and contact is stamped no earlier than the moment before the call.
TEST_F(ExtensionTest, ATabIsRecordedForTheFocusedBrowser) {
  sampler->focus("Firefox");
  int64_t before = store::unixSeconds(std::chrono::system_clock::now());
  http::Response r = report(R"({"host":"Example.COM","path":"","ts":1,"browser_family":"firefox"})");
  EXPECT_EQ(r.status, 204) << r.body.view();
  EXPECT_TRUE(r.body.view().empty());
  EXPECT_EQ(recorded(), "example.com:Firefox");
  EXPECT_TRUE(isBrowser("Firefox"));
  EXPECT_EQ(rescans, 0) << "a known browser needs no rescan";
  EXPECT_GE(server->ExtensionSeenAt(), before);
}

TEST_F(ExtensionTest, AnyHostAPageCanHaveIsAccepted) {
  sampler->focus("Firefox");
  // Reports accept a dotless host with a port and a path. The sample is credited to the stored
  // rule "intranet".
  EXPECT_EQ(report(R"({"host":"intranet:8080","path":"/wiki"})").status, 204) << "no dot rule for pages";
  EXPECT_EQ(recorded(), "intranet:Firefox");
}

// Each refusal records no sample and does not count as contact, so ExtensionSeenAt stays 0. A path
// must start with "/" and carry no query, and a wildcard host is refused as a character error.
// Unknown members, wrong types and non-object bodies are refused without a code.
TEST_F(ExtensionTest, BadReportsAreRefusedBeforeAnythingCounts) {
  sampler->focus("Firefox");
  struct Case {
    const char* body;
    const char* code;
  } cases[] = {
      {R"({"host":"example.com","path":"/a?b=1"})", "invalid_path"},
      {R"({"host":"example.com","path":"docs"})", "invalid_path"},
      {R"({"host":"*.example.com","path":"/"})", "invalid_char"},
      {R"({"host":"","path":"/"})", "host_required"},
      {R"({"host":"example.com:0"})", "invalid_port"},
      {R"({"host":"exa mple.com"})", "has_space"},
      {R"({"host":"example.com","tab":1})", ""},
      {R"({"host":"example.com","ts":"now"})", ""},
      {"[]", ""},
  };
  for (const auto& c : cases) {
    http::Response r = report(c.body);
    EXPECT_EQ(r.status, 400) << c.body;
    EXPECT_EQ(codeOf(r), c.code) << c.body;
  }
  EXPECT_EQ(recorded(), "");
  EXPECT_EQ(server->ExtensionSeenAt(), 0);
}

// An idle time equal to the 60s threshold means there is no active application. Because the report
// carries no app, Firefox is never flagged.
TEST_F(ExtensionTest, AnIdleUsersTabIsRecordedWithoutAnApplication) {
  // The store then attributes it by the samples: here Chromium was sampled
  // just now, while the sampler still names Firefox.
  ASSERT_TRUE(db->Record({std::chrono::system_clock::now(), "Chromium"}));
  ASSERT_TRUE(db->SetIsBrowser("Chromium", true));
  sampler->focus("Firefox", 60s);
  EXPECT_EQ(report(R"({"host":"example.com","browser_family":"firefox"})").status, 204);
  EXPECT_EQ(recorded(), "example.com:Chromium");
  EXPECT_FALSE(isBrowser("Firefox")) << "no application, nothing to corroborate";
}

// The failure leaves the report without an app, and with no browser samples to attribute it to,
// nothing is recorded. Clearing the monitor gives the same 204 as a failing sampler.
TEST_F(ExtensionTest, ASamplerFailureRecordsWithoutAnApplication) {
  sampler->next = fail("display gone");
  EXPECT_EQ(report(R"({"host":"example.com","browser_family":"firefox"})").status, 204);
  EXPECT_EQ(recorded(), "");
  server->SetMonitor("starting", nullptr);
  EXPECT_EQ(report(R"({"host":"example.com"})").status, 204) << "no sampler yet";
}

// Vivaldi is not a candidate, so the report triggers one rescan. The rescan adds Vivaldi, after
// which it is flagged as a browser and credited with the sample. The second report finds it
// already a candidate.
TEST_F(ExtensionTest, AnUnknownBrowserIsCorroboratedAfterARescan) {
  onRescan = [this] {
    std::string found[] = {"Firefox", "Chromium", "Vivaldi"};
    db->SetBrowserCandidates(found);
  };
  sampler->focus("Vivaldi");
  EXPECT_EQ(report(R"({"host":"example.com","browser_family":"chromium"})").status, 204);
  EXPECT_EQ(rescans, 1);
  EXPECT_TRUE(isBrowser("Vivaldi"));
  EXPECT_EQ(recorded(), "example.com:Vivaldi");
  EXPECT_EQ(report(R"({"host":"example.com","browser_family":"chromium"})").status, 204);
  EXPECT_EQ(rescans, 1) << "a candidate needs no rescan";
}

// The families "edge", "Chromium" (wrong case) and "" are not recognized, and neither is an absent
// family. None of them triggers a rescan or a flag, and Edge's time is not recorded as website
// time. "safari" does trigger a rescan, but Edge is still not a candidate afterwards.
TEST_F(ExtensionTest, OnlyKnownFamiliesCorroborate) {
  ASSERT_TRUE(db->Record({std::chrono::system_clock::now() - 1h, "Edge"}));
  sampler->focus("Edge");
  for (const char* family : {"edge", "Chromium", ""}) {
    std::string body = std::string(R"({"host":"example.com","browser_family":")") + family + "\"}";
    EXPECT_EQ(report(body).status, 204) << family;
  }
  EXPECT_EQ(report(R"({"host":"example.com"})").status, 204);
  EXPECT_EQ(rescans, 0);
  EXPECT_FALSE(isBrowser("Edge"));
  EXPECT_EQ(recorded(), "") << "website time belongs to browsers only";

  // Still not a candidate after the rescan: asked, but not flagged.
  EXPECT_EQ(report(R"({"host":"example.com","browser_family":"safari"})").status, 204);
  EXPECT_EQ(rescans, 1);
  EXPECT_FALSE(isBrowser("Edge"));
}

// A POST counts as contact whatever its body, even one that is not JSON. GET has no route here.
TEST_F(ExtensionTest, APingIsContactWhateverItCarries) {
  int64_t before = store::unixSeconds(std::chrono::system_clock::now());
  http::Response r = call("POST", "/api/extension/ping", "not json");
  EXPECT_EQ(r.status, 204);
  EXPECT_TRUE(r.body.view().empty());
  EXPECT_GE(server->ExtensionSeenAt(), before);
  EXPECT_EQ(call("GET", "/api/extension/ping").status, 404);
}

}  // namespace
}  // namespace kelvo::api
