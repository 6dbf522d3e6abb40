// Opening the dashboard once the web service serves: on the very first
// start, or when started from the app menu (--open).
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/stop.h"
#include "store/store.h"

namespace kelvo::app {

// Decides whether to open and, if so, starts the opener task: it waits at
// most 10 s for `ready`, then opens `link()` with `openURL` and records
// that the first launch is done. Returns an empty thread when nothing opens.
std::jthread startFirstLaunchOpener(std::stop_token stop, store::Store& db, bool openDashboard, Event& ready,
                                    std::string baseLink, std::function<std::string()> link,
                                    std::function<Result<>(const std::string&)> openURL);

}  // namespace kelvo::app
