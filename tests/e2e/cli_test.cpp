// The real binary as a child process, with its own data directory.
#include <gtest/gtest.h>

#include <regex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"
#include "singleinstance/lock.h"
#include "store/db.h"
#include "support/http_stub.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using testing::HttpStub;
using testing::kelvoBinary;
using testing::ProcessOptions;
using testing::runProcess;

constexpr const char* kUsage =
    "usage: kelvo           run the tracker\n"
    "       kelvo --open    run the tracker and open the dashboard (what the app menu does)\n"
    "       kelvo --login   run the tracker quietly (what a start at login does)\n"
    "       kelvo open      open the dashboard in your browser (--print: show the link instead)\n";

constexpr const char* kNotRunning = "kelvo open: Kelvo doesn't seem to be running (start it first)\n";

class Cli : public ::testing::Test {
 protected:
  testing::TempDir home;
  std::string dataDir() const { return home.path() + "/kelvo"; }
  ProcessOptions opts(std::vector<std::string> args) const {
    ProcessOptions o;
    o.args = std::move(args);
    // A free port each: trackers started by parallel tests (or one the
    // developer runs) never compete for the default port.
    o.env = {{"XDG_DATA_HOME", home.path()}, {"KELVO_HTTP_ADDR", "127.0.0.1:0"}, {"KELVO_LOG_LEVEL", ""},
             {"KELVO_LOG_FORMAT", ""}, {"KELVO_TEST_OPENED", home.file("opened")}};
    return o;
  }
  // The links the tracker and the client handed to the URL handler.
  std::string opened() const { return files::readAll(home.file("opened")).value_or(""); }
  testing::ProcessResult run(std::vector<std::string> args) { return runProcess(kelvoBinary(), opts(std::move(args))); }

  // Holds the instance lock as a running tracker would, so the client goes on
  // to the port and token files.
  singleinstance::Lock holdLock() {
    ::mkdir(dataDir().c_str(), 0700);
    return std::move(*singleinstance::Acquire(dataDir() + "/kelvo.lock"));
  }
  void writeFile(const std::string& name, const std::string& content) {
    ASSERT_TRUE(files::writeAll(dataDir() + "/" + name, content, 0600));
  }
};

TEST_F(Cli, HelpPrintsTheUsageExactly) {
  for (const char* word : {"help", "-h", "--help"}) {
    auto r = run({word});
    EXPECT_EQ(r.exitCode, 0) << word;
    EXPECT_EQ(r.out, kUsage) << word;
    EXPECT_EQ(r.err, "");
  }
  auto r = run({"--login", "--open", "help"});
  EXPECT_EQ(r.out, kUsage) << "entry flags are stripped before the command";
}

TEST_F(Cli, UnknownCommandAndOption) {
  auto r = run({"frobnicate"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "kelvo: unknown command \"frobnicate\" (try: kelvo open)\n");

  r = run({"open", "--login"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "kelvo open: unknown option \"--login\"\n");
}

TEST_F(Cli, OpenWithoutARunningTracker) {
  auto r = run({"--open", "open", "--print"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, kNotRunning) << "the lock is free";

  auto lock = holdLock();
  r = run({"open", "-p"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, kNotRunning) << "no port file";

  writeFile("port", "1\n");
  writeFile("token", std::string(64, 'a') + "\n");
  r = run({"open", "-p"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, kNotRunning) << "nothing listens on the port";
}

TEST_F(Cli, OpenAgainstATracker) {
  auto lock = holdLock();
  struct Case {
    int status;
    std::string body;
    bool withToken;
    int exit;
    std::string out;  // with PORT standing for the stub's port
    std::string err;
  } cases[] = {
      {200, R"({"code":"0123456789abcdef0123456789abcdef"})", true, 0,
       "http://localhost:PORT/auth?code=0123456789abcdef0123456789abcdef\n", ""},
      {404, "404 page not found", true, 0, "http://localhost:PORT\n", ""},
      {401, "{}", true, 1, "",
       "kelvo open: Kelvo refused the request (status 401); another program may be using port PORT\n"},
      {200, "not json", true, 1, "", "kelvo open: unexpected reply from Kelvo\n"},
      {200, R"({"code":"  "})", true, 1, "", "kelvo open: unexpected reply from Kelvo\n"},
      {200, R"({"code":"0123456789ABCDEF0123456789ABCDEF"})", true, 1, "", "kelvo open: unexpected reply from Kelvo\n"},
      {200, R"({"code":"x&next=//evil.example"})", true, 1, "", "kelvo open: unexpected reply from Kelvo\n"},
      {500, "", false, 0, "http://localhost:PORT\n", ""},
  };
  for (const auto& c : cases) {
    HttpStub stub(c.status, c.body);
    std::string port = std::to_string(stub.port());
    auto sub = [&](std::string s) {
      for (size_t p; (p = s.find("PORT")) != std::string::npos;) s.replace(p, 4, port);
      return s;
    };
    writeFile("port", port + "\n");
    ::unlink((dataDir() + "/token").c_str());
    if (c.withToken) writeFile("token", "  secret-token-value-0123456789abcdef\n");
    auto r = run({"open", "--print"});
    EXPECT_EQ(r.exitCode, c.exit) << c.status << " " << c.body;
    EXPECT_EQ(r.out, sub(c.out)) << c.status << " " << c.body;
    EXPECT_EQ(r.err, sub(c.err)) << c.status << " " << c.body;
    if (c.withToken) {
      std::string req = stub.lastRequest();
      EXPECT_EQ(req.rfind("POST /auth/code HTTP/1.1\r\n", 0), 0u) << req;
      EXPECT_NE(req.find("Authorization: Bearer secret-token-value-0123456789abcdef\r\n"), std::string::npos);
    }
  }
}

TEST_F(Cli, TrackerHoldsTheLockUntilStopped) {
  testing::Child tracker(kelvoBinary(), opts({}));
  ASSERT_TRUE(tracker.waitForErr("instance lock acquired")) << tracker.errSoFar();
  EXPECT_NE(tracker.errSoFar().find("msg=starting version=dev"), std::string::npos);

  auto login = run({"--login"});
  EXPECT_EQ(login.exitCode, 0);
  EXPECT_NE(login.err.find("level=INFO msg=\"Kelvo is already running; this start at login leaves it be\""),
            std::string::npos)
      << login.err;

  // The first start ever opened the dashboard; a second plain start hands
  // over to the running tracker and opens it again.
  std::string port = *files::readAll(dataDir() + "/port");
  port.pop_back();
  ASSERT_TRUE(tracker.waitForErr("first launch — opening dashboard"));
  auto second = run({});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out, "Opening the Kelvo dashboard in your browser…\n");
  std::string links = opened();
  EXPECT_TRUE(std::regex_match(links, std::regex("(http://localhost:" + port + "/auth\\?code=[0-9a-f]{32}\n){2}")))
      << links;

  EXPECT_TRUE(singleinstance::Running(dataDir() + "/kelvo.lock").running);
  tracker.signal(SIGTERM);
  auto r = tracker.wait();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("msg=\"shutting down\""), std::string::npos);
  auto after = singleinstance::Running(dataDir() + "/kelvo.lock");
  EXPECT_TRUE(after.known && !after.running);
  EXPECT_FALSE(files::readAll(dataDir() + "/port")) << "the port file goes with the tracker";
}

TEST_F(Cli, TwoTrackersRaceAndOneWins) {
  testing::Child a(kelvoBinary(), opts({"--login"}));
  testing::Child b(kelvoBinary(), opts({"--login"}));
  // The loser exits 0 at once (a start at login leaves the winner be).
  ASSERT_TRUE(a.waitForErr("msg=starting") && b.waitForErr("msg=starting"));
  for (int i = 0; i < 500; ++i) {
    bool aw = a.errSoFar().find("instance lock acquired") != std::string::npos;
    bool bw = b.errSoFar().find("instance lock acquired") != std::string::npos;
    bool al = a.errSoFar().find("already running") != std::string::npos;
    bool bl = b.errSoFar().find("already running") != std::string::npos;
    if ((aw && bl) || (bw && al)) break;
    usleep(10000);
  }
  std::string ea = a.errSoFar(), eb = b.errSoFar();
  bool aWon = ea.find("instance lock acquired") != std::string::npos;
  bool bWon = eb.find("instance lock acquired") != std::string::npos;
  EXPECT_NE(aWon, bWon) << ea << "\n---\n" << eb;
  testing::Child& loser = aWon ? b : a;
  EXPECT_EQ(loser.wait().exitCode, 0);
}

TEST_F(Cli, LogGoesToAFileWhenThereIsNoStandardError) {
  ::mkdir(dataDir().c_str(), 0700);
  std::string logPath = dataDir() + "/kelvo.log";
  ASSERT_TRUE(files::writeAll(logPath, std::string(5 * 1024 * 1024 + 1, 'x'), 0600));
  auto o = opts({});
  o.closeStderr = true;
  o.env["KELVO_LOG_FORMAT"] = "JSON";
  o.env["KELVO_LOG_LEVEL"] = "verbose";
  testing::Child tracker(kelvoBinary(), o);
  std::string log;
  for (int i = 0; i < 500 && log.find("instance lock acquired") == std::string::npos; ++i) {
    usleep(10000);
    log = files::readAll(logPath).value_or("");
  }
  tracker.signal(SIGINT);
  EXPECT_EQ(tracker.wait().exitCode, 0);
  log = *files::readAll(logPath);
  EXPECT_NE(log.find(R"("level":"WARN","msg":"unknown KELVO_LOG_LEVEL, defaulting to INFO","value":"verbose"})"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(R"("msg":"shutting down")"), std::string::npos);
  EXPECT_EQ(files::readAll(logPath + ".old")->size(), 5u * 1024 * 1024 + 1);
}

TEST_F(Cli, WarningLevelHidesInfo) {
  auto o = opts({});
  o.env["KELVO_LOG_LEVEL"] = "Warning";
  o.env["DISPLAY"] = "";
  o.env["WAYLAND_DISPLAY"] = "";
  testing::Child tracker(kelvoBinary(), o);
  // The port file appears once the tracker serves, long after its signal
  // handling is in place.
  for (int i = 0; i < 1000 && !files::readAll(dataDir() + "/port"); ++i) usleep(10000);
  tracker.signal(SIGTERM);
  auto r = tracker.wait();
  EXPECT_EQ(r.exitCode, 0);
  // Without a display, the one warning that sampling is off; nothing at INFO.
  EXPECT_TRUE(std::regex_match(r.err, std::regex("time=\\S+ level=WARN msg=\"foreground sampling is off; the tracker "
                                                 "runs without it\" component=monitor err=\"[^\"]+\"\n")))
      << r.err;
}

TEST_F(Cli, TrackerOpensAndSeedsTheStore) {
  testing::Child tracker(kelvoBinary(), opts({"--login"}));
  std::string db = dataDir() + "/kelvo.db";
  ASSERT_TRUE(tracker.waitForErr("msg=\"store opened\" path=" + db)) << tracker.errSoFar();
  tracker.signal(SIGTERM);
  auto r = tracker.wait();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("level=ERROR"), std::string::npos) << r.err;

  auto conn = store::db::Conn::open(db);
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->queryInt("PRAGMA user_version")->value_or(0), 2);
  EXPECT_EQ(conn->queryText("SELECT group_concat(key || '=' || value, ' ') FROM "
                                "(SELECT * FROM meta WHERE key NOT IN ('first_launch_done', 'extension_seen_at') ORDER BY key)")
                ->value_or(""),
            "active_threshold_seconds=120 http_addr=127.0.0.1:3737 idle_threshold_seconds=60 "
            "sample_interval_seconds=5");
}

TEST_F(Cli, AStoreThatCannotBeOpenedEndsTheRun) {
  ::mkdir(dataDir().c_str(), 0700);
  ::mkdir((dataDir() + "/kelvo.db").c_str(), 0700);
  auto r = run({"--login"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("run: open store: ping: unable to open database file"), std::string::npos) << r.err;
  auto after = singleinstance::Running(dataDir() + "/kelvo.lock");
  EXPECT_TRUE(after.known && !after.running) << "the lock is released";
}

}  // namespace
}  // namespace kelvo
