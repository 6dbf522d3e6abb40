#include "app/browser_rescan.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvo::app
