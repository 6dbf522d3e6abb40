#include "app/browser_rescan.h"

#include <gtest/gtest.h>

#include "api/fixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kelvo::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(RateLimitedRescan, RunsFirstThenAtMostOncePerGap) {
  Clock::time_point now = Clock::time_point(1000s);
  int scans = 0;
  auto rescan = rateLimitedRescan([&] { ++scans; }, 60s, [&] { return now; });

  rescan();
  EXPECT_EQ(scans, 1);
  now += 59s;
  rescan();
  EXPECT_EQ(scans, 1);
  now += 1s;
  rescan();
  EXPECT_EQ(scans, 2) << "the gap counts from the start of the previous run";
}

TEST(RateLimitedRescan, ConcurrentCallersWaitAndFindTheRunFresh) {
  std::atomic<int> scans = 0;
  auto rescan = rateLimitedRescan([&] {
    std::this_thread::sleep_for(20ms);
    ++scans;
  });
  std::vector<std::jthread> callers;
  for (int i = 0; i < 4; ++i) callers.emplace_back([&] { rescan(); });
  callers.clear();
  EXPECT_EQ(scans, 1);
}

// A browser that discovery has not found, in focus.
class UnknownBrowser : public monitor::Sampler {
 public:
  Result<monitor::Sample> Sample() override {
    monitor::Sample s;
    s.App = "Vivaldi";
    return s;
  }
  Result<> Close() override { return {}; }
};

// The limiter as the run hands it to the API: tab reports from an
// application discovery does not know ask for a rescan each, and get one.
class TabReportRescanTest : public api::ApiTest {
 protected:
  api::Options options() override {
    api::Options o;
    o.rescanBrowsers = rateLimitedRescan([this] { ++scans; });
    return o;
  }
  int scans = 0;
};

TEST_F(TabReportRescanTest, TwoReportsWithinAMinuteRescanOnce) {
  server->SetMonitor("X11", std::make_shared<UnknownBrowser>());
  for (int i = 0; i < 2; ++i) {
    http::Response r = call("POST", "/api/browser-tab", R"({"host":"example.com","browser_family":"chromium"})");
    EXPECT_EQ(r.status, 204);
  }
  EXPECT_EQ(scans, 1);
}

}  // namespace
}  // namespace kelvo::app
