// The JSON API of the local web service: the server object the handlers
// share, and `Mount`, which registers every route on the router.
//
// Conventions shared by all handlers: JSON responses with Cache-Control
// "no-store"; errors as {"error", "code", "detail"} (the code and detail of
// the first coded error found in the chain); request bodies of at most
// 65536 bytes holding exactly one JSON object without unknown members;
// time ranges as the query parameters `from` and `to` (Unix seconds).
// A request no route matches, a known path with another method included,
// falls through to the static files and their plain "404 page not found".
//
// Everything here is safe to call from several threads at once: the monitor
// state and the extension-contact time are atomics, the setup issues sit
// behind a mutex, and the store serialises its own access.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "http/handler.h"
#include "http/router.h"
#include "monitor/sampler.h"
#include "store/store.h"

namespace kelvo::api {

// A newer release than the running one.
struct Release {
  std::string Version;
  std::string URL;  // may be empty
};

struct Options {
  // How long a pause may be and still count as one stretch of activity
  // (the reminders' streak).
  std::chrono::nanoseconds activeThreshold = std::chrono::seconds(120);
  // The newest available release, or nothing. May be empty.
  std::function<std::optional<Release>()> updates;
  // Whether an icon is known for the application name. May be empty.
  std::function<bool(const std::string& app)> hasAppIcon;
};

// What the run reports about sampling: the sampler's kind ("X11"),
// "starting" until the monitor task has published, or "unavailable"; and
// the sampler itself while sampling is on.
struct MonitorState {
  std::string name;
  std::shared_ptr<monitor::Sampler> sampler;
};

// The setup issue of a database that was replaced by its safety copy.
inline constexpr std::string_view kDatabaseRecovered = "database_recovered";

class Server {
 public:
  static std::unique_ptr<Server> New(store::Store& store, Options options);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Registers the API routes. The server must outlive the router.
  void Mount(http::Router& router);

  // Replaces the monitor state; an empty name is stored as "unknown".
  void SetMonitor(std::string name, std::shared_ptr<monitor::Sampler> sampler);
  std::shared_ptr<const MonitorState> Monitor() const { return mon_.load(); }

  // Setup issues, in the order first reported, without duplicates.
  void ReportSetupIssue(std::string_view issue);
  void ClearSetupIssue(std::string_view issue);
  std::vector<std::string> SetupIssues() const;

  // The last contact of a browser extension in Unix seconds, 0 when never.
  // Loaded from the store at start; a read error leaves 0.
  Result<> LoadExtensionSeen();
  void BumpExtensionSeen();
  int64_t ExtensionSeenAt() const { return extensionSeenAt_.load(); }

 private:
  Server(store::Store& store, Options options);

  http::Response health(http::Request& r);
  http::Response dismissDatabaseRecovered(http::Request& r);
  http::Response dashboard(http::Request& r);
  http::Response catalog(http::Request& r);
  http::Response listGoals(http::Request& r);
  http::Response addGoal(http::Request& r);
  http::Response reorderGoals(http::Request& r);
  http::Response updateGoal(http::Request& r);
  http::Response deleteGoal(http::Request& r);

  store::Store& store_;
  const Options opts_;
  std::atomic<std::shared_ptr<const MonitorState>> mon_;
  std::atomic<int64_t> extensionSeenAt_{0};
  mutable std::mutex setupMu_;
  std::vector<std::string> setupIssues_;
};

}  // namespace kelvo::api
