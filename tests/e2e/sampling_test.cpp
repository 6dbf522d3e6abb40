// The real tracker sampling a real X session: what has the focus while the
// user is active is recorded; nothing is recorded once the user is idle.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <thread>

#include "store/db.h"
#include "store/store.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace kelvo {
namespace {

using namespace std::chrono_literals;

// Samples recorded for `app` so far.
int64_t samplesOf(const std::string& db, const std::string& app) {
  auto conn = store::db::Conn::open(db);
  if (!conn) return -1;
  return conn
      ->queryInt("SELECT COUNT(*) FROM samples s JOIN apps a ON a.id = s.app_id WHERE a.name = ?", app)
      ->value_or(0);
}

int64_t allSamples(const std::string& db) {
  auto conn = store::db::Conn::open(db);
  return conn ? conn->queryInt("SELECT COUNT(*) FROM samples")->value_or(0) : -1;
}

// Keeps the user "active" for `d` by moving the pointer now and then.
void beActiveFor(testing::XSession& x, std::chrono::milliseconds d) {
  auto end = std::chrono::steady_clock::now() + d;
  for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
    x.run("/usr/bin/xdotool", {"mousemove", std::to_string(100 + i % 2), "100"});
    std::this_thread::sleep_for(250ms);
  }
}

TEST(Sampling, RecordsTheFocusedApplicationWhileTheUserIsActive) {
  testing::XSession x;
  if (!x.started()) GTEST_SKIP() << "no X server for this test: " << x.failure();

  // A fresh database whose settings sample every second and count two
  // seconds without input as idle.
  testing::TempDir home;
  std::string dir = home.path() + "/kelvo", db = dir + "/kelvo.db";
  ::mkdir(dir.c_str(), 0700);
  {
    auto s = store::Store::Open(db, {});
    ASSERT_TRUE(s) << s.error().message();
    ASSERT_TRUE((*s)->Close());
    auto conn = store::db::Conn::open(db);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->exec("INSERT INTO meta (key, value) VALUES ('sample_interval_seconds', '1'), "
                           "('idle_threshold_seconds', '2')"));
  }

  testing::ProcessOptions o;
  o.args = {"--login"};
  o.env = {{"XDG_DATA_HOME", home.path()}, {"KELVO_HTTP_ADDR", "127.0.0.1:0"}, {"DISPLAY", x.display()},
           {"KELVO_LOG_LEVEL", ""}, {"KELVO_TEST_OPENED", home.file("opened")}};
  testing::Child tracker(testing::kelvoBinary(), o);
  ASSERT_TRUE(tracker.waitForErr("msg=\"monitor active\" type=X11 interval=1s idle_threshold=2s"))
      << tracker.errSoFar();

  auto term = x.launch("/usr/bin/xterm", {"-geometry", "20x5"});
  x.focusClass("xterm");
  beActiveFor(x, 3500ms);
  auto logo = x.launch("/usr/bin/xlogo");
  x.focusClass("xlogo");
  beActiveFor(x, 3500ms);

  EXPECT_GE(samplesOf(db, "xterm"), 2) << tracker.errSoFar();
  EXPECT_GE(samplesOf(db, "xlogo"), 2) << tracker.errSoFar();

  // No input from here on: once idle, nothing more is recorded.
  std::this_thread::sleep_for(3500ms);
  int64_t idleSince = allSamples(db);
  std::this_thread::sleep_for(3000ms);
  EXPECT_EQ(allSamples(db), idleSince) << "samples recorded while the user was idle";

  tracker.signal(SIGTERM);
  auto r = tracker.wait();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("level=ERROR"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kelvo
