// The monitor task of a run: builds the desktop sampler, shares it with the
// rest of the run, and runs the sampling loop until the stop token fires.
//
// Without a desktop to sample (no X display: a text console, a Wayland
// session without XWayland) the task logs one WARN saying why, publishes an
// "unavailable" state and ends; the rest of the tracker keeps running.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "base/log.h"
#include "monitor/desktop_sampler.h"
#include "monitor/locking_sampler.h"
#include "monitor/writer.h"

namespace kelvo::monitor {

inline constexpr std::string_view kUnavailable = "unavailable";

// What the run reports about sampling, and the sampler others may ask.
struct State {
  std::string kind;    // the sampler's kind ("X11"), or kUnavailable
  std::string reason;  // why sampling is off; empty while it is on
  std::shared_ptr<LockingSampler> sampler;  // null while sampling is off
};

struct TaskOptions {
  std::chrono::nanoseconds interval;
  std::chrono::nanoseconds idleThreshold;
  // Receives the state once, before sampling starts.
  std::function<void(State)> publish;
  // Builds the platform sampler; replaceable for tests.
  std::function<Result<DesktopSampler>()> openSampler = openDesktopSampler;
};

void runTask(std::stop_token stop, Writer& writer, const TaskOptions& options, const log::Logger& logger);

}  // namespace kelvo::monitor
