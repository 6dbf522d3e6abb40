#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace kelvo {

void runConcurrently(std::span<const std::function<void()>> jobs, unsigned workers) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) jobs[i]();
  };
  // The caller is one of the workers.
  const size_t threadCount = std::min<size_t>(std::max(workers, 1u), jobs.size());
  std::vector<std::jthread> helpers;
  for (size_t i = 1; i < threadCount; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the workers already running finish the jobs
    }
  }
  work();
}

}  // namespace kelvo
