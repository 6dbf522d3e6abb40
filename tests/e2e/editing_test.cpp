// Editing and the browser-extension routes in the real tracker: names
// percent-encoded on the wire, extension origins, contact times kept across
// a restart.
#include <gtest/gtest.h>

#include <chrono>

#include "store/store.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "support/tracker.h"
#include "tracker_store.h"

namespace kelvo {
namespace {

using testing::HttpReply;

constexpr const char* kExtensionOrigin = "Origin: chrome-extension://abcdefghijklmnopabcdefghijklmnop";

class Editing : public ::testing::Test {
 protected:
  // The tracker's database; opened before the tracker starts and closed
  // before it is inspected after a stop.
  store::Store& db() { return store_.get(); }
  void closeDB() { store_.close(); }
  void start() { ASSERT_NO_FATAL_FAILURE(tracker.start(home.path())); }
  HttpReply call(const std::string& method, const std::string& path, const std::string& body = "") {
    return tracker.call(client, method, path, body);
  }
  // As a browser extension sends it: its origin, no token, no cookie.
  HttpReply fromExtension(const std::string& path, const std::string& body) {
    return client.request("POST", tracker.url(path), {tracker.host(), kExtensionOrigin, "Content-Type: text/plain"},
                          body);
  }
  void TearDown() override {
    if (tracker.running()) tracker.stop();
    closeDB();
  }

  testing::TempDir home;
  testing::Tracker tracker;
  testing::HttpClient client;

 private:
  testing::TrackerStore store_{home.path() + "/kelvo"};
};

TEST_F(Editing, NamesOnTheWireArePercentEncoded) {
  for (const char* name : {"My Editor", "Büro", "a/b"})
    ASSERT_TRUE(db().Record({store::fromUnixSeconds(1709294400), name}));
  start();
  EXPECT_EQ(call("PUT", "/api/apps/My%20Editor", R"({"category":"productive"})").status, 204);
  EXPECT_EQ(call("PUT", "/api/apps/B%C3%BCro", R"({"tag":"office"})").status, 204);
  EXPECT_EQ(call("DELETE", "/api/apps/a%2Fb").body, "{\"goals_removed\":0}\n");
  EXPECT_EQ(call("POST", "/api/websites/https%3A%2F%2FExample.COM%2Fdocs%2F%3Futm%3D1").status, 201);
  HttpReply refused = call("POST", "/api/websites/ex_ample.com");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body,
            "{\"error\":\"invalid character in host: '_'\",\"code\":\"invalid_char\",\"detail\":\"_\"}\n");
  EXPECT_EQ(refused.header("Content-Type"), "application/json");

  std::map<std::string, store::App> apps;
  auto listed = db().ListApps();
  ASSERT_TRUE(listed);
  for (auto& a : *listed) apps[a.Name] = a;
  EXPECT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps["My Editor"].Category, "productive");
  EXPECT_EQ(apps["Büro"].Tag, "office");
  auto sites = db().ListWebsites();
  ASSERT_EQ(sites->size(), 1u);
  EXPECT_EQ(sites->front().Host, "example.com/docs");
}

TEST_F(Editing, ExtensionOriginsPassOnTheExtensionRoutesOnly) {
  ASSERT_TRUE(db().AddWebsite("example.com", {}));
  start();
  HttpReply tab = fromExtension("/api/browser-tab", R"({"host":"example.com","path":"/","browser_family":"chromium"})");
  EXPECT_EQ(tab.status, 204) << tab.body;
  EXPECT_EQ(fromExtension("/api/extension/ping", "").status, 204);
  HttpReply bad = fromExtension("/api/browser-tab", R"({"host":"example.com","path":"/?q"})");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body,
            "{\"error\":\"path must not include query, fragment, or control chars\",\"code\":\"invalid_path\"}\n");

  // No cross-origin answer to a preflight: it falls through to the files.
  HttpReply preflight =
      client.request("OPTIONS", tracker.url("/api/browser-tab"), {tracker.host(), kExtensionOrigin});
  EXPECT_EQ(preflight.status, 404);
  EXPECT_FALSE(preflight.has("Access-Control-Allow-Origin"));

  // Elsewhere the same origin is refused, even with the token.
  for (const char* path : {"/api/settings/language", "/api/apps/editor", "/api/websites/example.org"}) {
    HttpReply r = client.request("PUT", tracker.url(path), {tracker.host(), tracker.bearer(), kExtensionOrigin}, "{}");
    EXPECT_EQ(r.status, 403) << path;
    EXPECT_EQ(r.body, "origin not allowed\n") << path;
  }
  EXPECT_EQ(fromExtension("/api/websites/example.org", "").status, 403);
}

TEST_F(Editing, ExtensionContactIsKeptAcrossARestart) {
  ASSERT_TRUE(db().SetExtensionSeenAt(1709294400));
  start();
  EXPECT_EQ(call("GET", "/api/catalog").body.find("\"extension_seen_at\":1709294400") != std::string::npos, true);
  tracker.stop();
  EXPECT_EQ(*db().GetExtensionSeenAt(), 1709294400) << "no contact: the loaded time is kept";

  start();
  int64_t before = store::unixSeconds(std::chrono::system_clock::now());
  EXPECT_EQ(fromExtension("/api/extension/ping", "").status, 204);
  tracker.stop();
  EXPECT_GE(*db().GetExtensionSeenAt(), before) << "persisted at shutdown";
}

}  // namespace
}  // namespace kelvo
