// Browser discovery run again on request (a tab report from an application
// not yet known as a browser), at most once per period.
#pragma once

#include <chrono>
#include <functional>

namespace kelvo::app {

inline constexpr std::chrono::seconds kBrowserRescanGap{60};

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// `scan` behind a limiter: a call runs it unless the previous run started
// less than `gap` ago, in which case it returns at once; the first call
// always runs. Calls are serialised: the start time is noted before the scan
// runs, so a caller that waited for a running scan finds it fresh and
// returns.
std::function<void()> rateLimitedRescan(std::function<void()> scan, std::chrono::nanoseconds gap = kBrowserRescanGap,
                                        SteadyClock now = std::chrono::steady_clock::now);

}  // namespace kelvo::app
