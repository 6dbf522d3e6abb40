/*
 * Reads the first-launch flag to decide whether to open the dashboard at all. The open itself goes
 * to a thread that waits on the ready event, calls the opener with a freshly made link and then
 * records the flag.
 */
#include "app/first_launch.h"

#include "base/log.h"

namespace kelvo::app {

std::jthread startFirstLaunchOpener(std::stop_token stop, store::Store& db, bool openDashboard, Event& ready,
                                    std::string baseLink, std::function<std::string()> link,
                                    std::function<Result<>(const std::string&)> openURL) {
  auto done = db.FirstLaunchDone();
  if (!done) {
    log::warn("read first-launch flag", {{"err", done.error()}});
    // A failed flag read opens nothing and returns an empty, unjoinable thread.
    return {};
  }
  if (*done && !openDashboard) return {};
  log::info(*done ? "started from the app menu — opening dashboard" : "first launch — opening dashboard",
            {{"url", baseLink}});
  // The thread holds references to db and ready, so both must outlive it; the run joins it before
  // the store is closed.
  return std::jthread([stop, &db, &ready, link = std::move(link), openURL = std::move(openURL)] {
    switch (ready.wait(stop, std::chrono::seconds(10))) {
      case Event::Outcome::Stopped:
        return;
      case Event::Outcome::TimedOut:
        log::warn("first-launch open skipped: http server not ready");
        return;
      case Event::Outcome::Set:
        break;
    }
    if (auto r = openURL(link()); !r) log::warn("open dashboard", {{"err", r.error()}});
    // The flag is marked even when the open failed, so a failed first open is not tried again on
    // the next start.
    if (auto r = db.MarkFirstLaunchDone(); !r) log::warn("persist first-launch flag", {{"err", r.error()}});
  });
}

}  // namespace kelvo::app
