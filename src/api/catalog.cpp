// GET /api/catalog: the registry of applications, websites and tag colours
// with the state flags the dashboard needs on every page.
#include "api/dto.h"
#include "api/json.h"
#include "api/server.h"
#include "monitor/desktop_sampler.h"

namespace kelvo::api {

namespace json = boost::json;

namespace {

struct NativeBrowserState {
  bool active = false;
  bool blocked = false;
};

// Reading is in force when the platform's sampler can read address bars
// and the user left it on. No platform this builds for asks the user for a
// permission first, so it is never blocked.
NativeBrowserState nativeBrowserState(bool settingOn) {
  if (!monitor::kDesktopReadsBrowserAddresses || !settingOn) return {};
  return {true, false};
}

}  // namespace

http::Response Server::catalog(http::Request&) {
  auto apps = store_.ListApps();
  if (!apps) return writeError(500, apps.error());
  auto totals = store_.AppFocusTotalsByName();
  if (!totals) return writeError(500, totals.error());
  auto websites = store_.ListWebsites();
  if (!websites) return writeError(500, websites.error());
  auto colors = store_.ListTagColors();
  if (!colors) return writeError(500, colors.error());
  int64_t seenAt = ExtensionSeenAt();
  bool sampling = store_.NativeBrowserSamplingEnabled();
  NativeBrowserState native = nativeBrowserState(sampling);
  auto oldest = store_.OldestActivity();
  if (!oldest) return writeError(500, oldest.error());
  std::vector<std::string> issues = SetupIssues();
  std::optional<Release> update = opts_.updates ? opts_.updates() : std::nullopt;

  json::object body;
  body["apps"] = appsToDTOWithFocus(*apps, *totals, opts_.hasAppIcon);
  body["websites"] = dtoList(*websites);
  body["tag_colors"] = tagColorsDTO(*colors);
  body["extension_seen_at"] = secondsOrNull(seenAt);
  body["native_browser_sampling"] = sampling;
  body["native_browser_active"] = native.active;
  body["native_browser_blocked"] = native.blocked;
  body["native_browser_supported"] = monitor::kDesktopReadsBrowserAddresses;
  body["setup_issues"] = json::array(issues.begin(), issues.end());
  body["data_from"] = *oldest ? json::value(store::unixSeconds(**oldest)) : json::value(nullptr);
  if (update) {
    json::object u{{"version", update->Version}};
    if (!update->URL.empty()) u["url"] = update->URL;
    body["update"] = std::move(u);
  }
  return writeJSON(200, body);
}

}  // namespace kelvo::api
