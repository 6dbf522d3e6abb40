/*
 * Copies of the returned callable share one mutex-guarded last start time, so every copy counts
 * against the same gap.
 */
#include "app/browser_rescan.h"

#include <memory>
#include <mutex>
#include <optional>

namespace kelvo::app {

std::function<void()> rateLimitedRescan(std::function<void()> scan, std::chrono::nanoseconds gap, SteadyClock now) {
  struct Limiter {
    std::mutex mu;
    std::optional<std::chrono::steady_clock::time_point> lastStart;
  };
  return [limiter = std::make_shared<Limiter>(), scan = std::move(scan), gap, now = std::move(now)] {
    std::lock_guard lock(limiter->mu);
    auto t = now();
    // Example with a 60 s gap and a last start at 0 s: a call at 59 s returns at once, while a
    // call at 60 s runs the scan.
    if (limiter->lastStart && t - *limiter->lastStart < gap) return;
    limiter->lastStart = t;
    scan();
  };
}

}  // namespace kelvo::app
