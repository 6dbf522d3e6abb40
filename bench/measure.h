// Timing one piece of work: a warm-up run, then a few batches of runs; the
// figure is the best batch's mean, which other load on the machine can only
// make worse. The sqlite3 shell is timed the same way (sqlite_shell.h).
#pragma once

#include <chrono>
#include <functional>

#include "base/error.h"

namespace kelvo::bench {

inline constexpr int kBatches = 3;

struct Timing {
  double ms = 0;  // one run
  int runsPerBatch = 0;
};

using Work = std::function<Result<>()>;

// Batches of about `batch` each (at least 3 runs, at most 2000); stops at
// the first failure.
Result<Timing> measure(const Work& work, std::chrono::milliseconds batch = std::chrono::milliseconds(250));

// Milliseconds since `start`.
double msSince(std::chrono::steady_clock::time_point start);

}  // namespace kelvo::bench
