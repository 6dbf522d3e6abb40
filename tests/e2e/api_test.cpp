// The JSON API in the real tracker, over a database filled through the
// store before the tracker starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "store/db.h"
#include "store/store.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "support/tracker.h"

namespace kelvo {
namespace {

namespace json = boost::json;
using testing::HttpReply;

class Api : public ::testing::Test {
 protected:
  // The tracker's database, opened before the tracker starts (both may use
  // it at once).
  store::Store& db() {
    if (!db_) {
      ::mkdir(dataDir().c_str(), 0700);
      auto s = store::Store::Open(dataDir() + "/kelvo.db", {std::chrono::seconds(5), std::chrono::seconds(60)});
      EXPECT_TRUE(s) << s.error().message();
      db_ = std::move(*s);
    }
    return *db_;
  }
  std::string dataDir() const { return home.path() + "/kelvo"; }
  void start() { ASSERT_NO_FATAL_FAILURE(tracker.start(home.path())); }
  HttpReply call(const std::string& method, const std::string& path, const std::string& body = "") {
    return tracker.call(client, method, path, body);
  }
  static json::value parsed(const HttpReply& r) {
    boost::system::error_code ec;
    json::value v = json::parse(r.body, ec);
    EXPECT_FALSE(ec) << r.body;
    return v;
  }
  void TearDown() override {
    if (tracker.running()) tracker.stop();
    if (db_) (void)db_->Close();
  }

  testing::TempDir home;
  testing::Tracker tracker;
  testing::HttpClient client;

 private:
  std::unique_ptr<store::Store> db_;
};

TEST_F(Api, HealthReportsThePlatformAndTheStore) {
  ASSERT_TRUE(db().Record({store::fromUnixSeconds(1709294400), "editor"}));
  ASSERT_TRUE(db().Record({store::fromUnixSeconds(1709294405), "browser"}));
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
  EXPECT_EQ(h.at("last_sample_ts"), 1709294405);

  HttpReply wrongMethod = call("POST", "/api/health", "{}");
  EXPECT_EQ(wrongMethod.status, 404);
  EXPECT_EQ(wrongMethod.body, "404 page not found\n");
}

TEST_F(Api, TheRecoveryNoticeIsDismissedForGood) {
  db();
  auto raw = store::db::Conn::open(dataDir() + "/kelvo.db");
  ASSERT_TRUE(raw);
  ASSERT_TRUE(raw->exec("INSERT INTO meta (key, value) VALUES ('database_recovered_at', '1709294400')"));
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(tracker.child().waitForErr("recovered_at=1709294400")) << tracker.child().errSoFar();
  HttpReply r = call("DELETE", "/api/setup-issues/database_recovered");
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.body, "");
  auto pending = db().RecoveryNoticePending();
  ASSERT_TRUE(pending);
  EXPECT_FALSE(*pending);
}

}  // namespace
}  // namespace kelvo
