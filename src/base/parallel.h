// Independent jobs run side by side: the caller's thread takes part, so
// one worker means running them in order on the calling thread.
#pragma once

#include <functional>
#include <span>

namespace kelvo {

// Runs every job once, on at most `workers` threads (at least one), and
// returns when all have finished. Jobs are started in order; a job must
// not throw.
void runConcurrently(std::span<const std::function<void()>> jobs, unsigned workers);

}  // namespace kelvo
