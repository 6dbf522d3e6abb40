/*
 * Marks an app as a browser when a tab report of a known family (chromium, firefox, safari)
 * arrives from it, but only if the store already counts the app as a browser candidate. A missing
 * candidate gets one rescan before the app is given up.
 */
#include "api/browser_corroboration.h"

#include "base/log.h"

namespace kelvo::api {
namespace {

bool knownFamily(std::string_view family) {
  return family == "chromium" || family == "firefox" || family == "safari";
}

}  // namespace

void corroborateBrowser(store::Store& db, const std::string& app, std::string_view browserFamily,
                        const std::function<void()>& rescanBrowsers) {
  if (app.empty() || !knownFamily(browserFamily)) return;
  // The rescan runs only when the app is not yet a candidate, and the candidacy is then checked
  // again. A failure to store the flag is only logged.
  if (!db.IsBrowserCandidate(app) && rescanBrowsers) rescanBrowsers();
  if (!db.IsBrowserCandidate(app)) return;
  if (auto r = db.SetIsBrowser(app, true); !r)
    log::debug("browser-tab corroboration", {{"app", app}, {"err", r.error()}});
}

}  // namespace kelvo::api
