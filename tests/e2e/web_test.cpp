// The tracker's web service, in the real binary.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <regex>

#include "http/listener.h"
#include "support/http_client.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using testing::Child;
using testing::HttpClient;
using testing::kelvoBinary;
using testing::ProcessOptions;

// Builds the environment for one tracker child: its data goes under the temporary home, it listens
// on addr, both log settings are given empty values, and sign-in is off.
ProcessOptions trackerOptions(const testing::TempDir& home, const std::string& addr) {
  ProcessOptions o;
  // Serving the files is what is tested here; sign-in has tests of its own.
  o.env = {{"XDG_DATA_HOME", home.path()}, {"KELVO_HTTP_ADDR", addr}, {"KELVO_LOG_LEVEL", ""},
           {"KELVO_LOG_FORMAT", ""}, {"KELVO_AUTH", "off"}};
  return o;
}

TEST(Web, ServesTheDashboardBehindTheGuardsAndStopsWithoutWaitingForUnusedConnections) {
  testing::TempDir home;
  // Port 0 lets the system pick a free port, which is then known only from the tracker's
  // "listening" log line, parsed below.
  Child tracker(kelvoBinary(), trackerOptions(home, "127.0.0.1:0"));
  ASSERT_TRUE(tracker.waitForErr("msg=listening")) << tracker.errSoFar();
  std::smatch m;
  std::string err = tracker.errSoFar();
  ASSERT_TRUE(std::regex_search(err, m, std::regex("msg=listening addr=127\\.0\\.0\\.1:(\\d+)"))) << err;
  std::string port = m[1];
  std::string url = "http://127.0.0.1:" + port + "/";

  HttpClient client;
  // The Host header names localhost on the same port, so the request passes the host guard and
  // reaches the dashboard.
  auto page = client.get(url, {"Host: localhost:" + port});
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.header("X-Frame-Options"), "DENY");
  EXPECT_NE(page.body.find("<title>"), std::string::npos) << "the dashboard or its placeholder";
  // The same URL with another host name is stopped by the guard with 403 and its own text, before
  // any file is served.
  auto foreign = client.get(url, {"Host: attacker.example:" + port});
  EXPECT_EQ(foreign.status, 403);
  EXPECT_EQ(foreign.body, "host not allowed\n");

  // This connection is opened and never used, and shutdown must not wait for it to send a request.
  int unused = testing::connectLoopback(std::stoi(port));
  ASSERT_GE(unused, 0);
  tracker.signal(SIGINT);
  auto r = tracker.wait();
  ::close(unused);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("msg=\"shutting down\""), std::string::npos) << r.err;
  // An "http shutdown" line in the error output would show that the shutdown wait was reported,
  // here caused by the idle connection.
  EXPECT_EQ(r.err.find("http shutdown"), std::string::npos) << "shutdown waited on the unused connection: " << r.err;
}

TEST(Web, ABusyAddressLeavesTheTrackerRunningWithoutWebService) {
  // Keeps a loopback port open, so the tracker's bind to the same address fails.
  auto taken = http::Listener::open("127.0.0.1:0");
  ASSERT_TRUE(taken);
  std::string addr = taken->address();
  testing::TempDir home;
  Child tracker(kelvoBinary(), trackerOptions(home, addr));
  // The test waits for the error line instead of "listening", because the bind failure is logged
  // at ERROR with the full address.
  ASSERT_TRUE(tracker.waitForErr("http listen")) << tracker.errSoFar();
  EXPECT_NE(tracker.errSoFar().find("level=ERROR msg=\"http listen\" addr=" + addr + " err=\"listen tcp " + addr +
                                    ": bind: Address already in use\""),
            std::string::npos)
      << tracker.errSoFar();
  tracker.signal(SIGINT);
  auto r = tracker.wait();
  // Exit code 0 after SIGINT shows that the tracker kept running without its web service instead
  // of exiting on the bind error.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("msg=listening"), std::string::npos);
}

}  // namespace
}  // namespace kelvo
