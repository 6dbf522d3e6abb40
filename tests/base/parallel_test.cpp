/*
 * Tests runConcurrently over a vector of jobs and a worker count. Every job must run exactly once
 * for any count, including 0 and counts above the number of jobs. One worker must run the jobs in
 * order on the caller's thread. Two workers must really overlap, which is checked by jobs that
 * each wait to see the other start.
 */
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvo {
namespace {

TEST(RunConcurrently, RunsEveryJobOnceWhateverTheWorkerCount) {
  for (unsigned workers : {0u, 1u, 2u, 8u, 64u}) {
    for (size_t jobCount : {0u, 1u, 5u, 40u}) {
      // Each job increments only its own atomic counter, so a job run twice or skipped shows as a
      // count other than 1.
      std::vector<std::atomic<int>> runs(jobCount);
      std::vector<std::function<void()>> jobs;
      for (size_t i = 0; i < jobCount; ++i) jobs.emplace_back([&runs, i] { ++runs[i]; });
      runConcurrently(jobs, workers);
      for (size_t i = 0; i < jobCount; ++i) EXPECT_EQ(runs[i], 1) << workers << " workers, job " << i;
    }
  }
}

TEST(RunConcurrently, OneWorkerRunsTheJobsInOrderOnTheCallingThread) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::vector<std::function<void()>> jobs;
  for (int i = 0; i < 4; ++i) jobs.emplace_back([&, i] {
    order.push_back(i);
    threads.push_back(std::this_thread::get_id());
  });
  runConcurrently(jobs, 1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  // Every job saw the calling thread's id, so no worker thread was started.
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(RunConcurrently, TwoWorkersRunTwoJobsAtOnce) {
  // Each job waits for the other to have started: run one after the other,
  // the first would give up waiting.
  std::mutex mu;
  std::condition_variable cv;
  int started = 0;
  std::atomic<int> metTheOther{0};
  auto job = [&] {
    std::unique_lock lock(mu);
    ++started;
    cv.notify_all();
    // wait_for with a predicate returns false only if the 30 seconds run out, so metTheOther
    // counts the jobs that saw both started. If the two jobs ran one after the other, the first
    // would time out and the count would be 1.
    if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return started == 2; })) ++metTheOther;
  };
  std::vector<std::function<void()>> jobs{job, job};
  runConcurrently(jobs, 2);
  EXPECT_EQ(metTheOther, 2);
}

}  // namespace
}  // namespace kelvo
