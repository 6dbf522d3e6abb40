// The tracker's run: takes the instance lock, opens everything the run
// needs, starts the long-running tasks, waits for the stop token and takes
// everything down in reverse order. Returns an empty result after a clean
// stop, or the first start-up error (the instance lock's "already running"
// error among them, unchanged).
#pragma once

#include <stop_token>

#include "base/error.h"
#include "config/config.h"

namespace kelvo::app {

Result<> Run(std::stop_token stop, const config::Config& cfg);

}  // namespace kelvo::app
