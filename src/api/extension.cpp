// The two routes browser extensions call: tab reports and pings. Both count
// as contact with an extension; a tab report also names the website the
// focused application shows.
#include <chrono>

#include "api/browser_corroboration.h"
#include "api/focused_app.h"
#include "api/json.h"
#include "api/server.h"
#include "api/website_entry.h"

namespace kelvo::api {
namespace {

// A reported tab: wildcards are no host of a page, and any host the
// browser went to counts, dot or not.
constexpr HostRules kTabHost{.wildcards = false, .strict = false};

}  // namespace

http::Response Server::browserTab(http::Request& r) {
  std::string host, path, family;
  int64_t ts = 0;  // the extension's clock; samples carry ours
  auto fields = BodyFields().add("host", host).add("path", path).add("ts", ts).add("browser_family", family);
  if (auto d = decodeJSON(r, fields); !d) return writeError(400, d.error());
  auto checkedHost = checkHost(host, kTabHost);
  if (!checkedHost) return writeError(400, checkedHost.error());
  auto checkedPath = normalizePath(path);
  if (!checkedPath) return writeError(400, checkedPath.error());

  auto now = std::chrono::system_clock::now();
  BumpExtensionSeen();
  std::string app = resolveFocusedApp(Monitor()->sampler, opts_.idleThreshold);
  corroborateBrowser(store_, app, family, opts_.rescanBrowsers);
  if (auto done = store_.RecordWebsiteSample({now, *checkedHost, *checkedPath, app}); !done)
    return writeError(500, done.error());
  return noContent();
}

http::Response Server::extensionPing(http::Request&) {
  BumpExtensionSeen();
  return noContent();
}

}  // namespace kelvo::api
