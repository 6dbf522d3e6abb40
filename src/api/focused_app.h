// Which application a browser tab report belongs to: the one that has the
// user's attention right now, asked of the run's shared sampler.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "monitor/sampler.h"

namespace kelvo::api {

// How long a tab report waits for the sampler.
inline constexpr std::chrono::seconds kFocusedAppLimit{2};

// The focused application's name, or "" when there is no sampler yet, the
// query fails or outlasts `limit` (logged at WARN as "browser-tab
// sampler"), or the user has been idle for `idleThreshold` or longer: an
// idle user's tab is attributed to no application. Uses the sampler's
// FocusedApp when it offers one, which never reads a browser address.
//
// A query that outlasts the limit finishes on its own thread, which keeps
// the sampler alive until then.
std::string resolveFocusedApp(std::shared_ptr<monitor::Sampler> sampler, std::chrono::nanoseconds idleThreshold,
                              std::chrono::nanoseconds limit = kFocusedAppLimit);

}  // namespace kelvo::api
