#include "app/run.h"

#include <memory>
#include <thread>

#include "api/server.h"
#include "app/first_launch.h"
#include "app/monitor_writer.h"
#include "app/web_service.h"
#include "base/files.h"
#include "base/log.h"
#include "base/stop.h"
#include "config/version.h"
#include "http/router.h"
#include "monitor/task.h"
#include "platform/platform.h"
#include "singleinstance/lock.h"
#include "store/store.h"
#include "web/static_handler.h"

namespace kelvo::app {
namespace {

using std::chrono::seconds;

// The start-up settings written into a fresh database. They are fixed here
// rather than taken from the run configuration, which environment overrides
// may have changed for this run only.
constexpr auto kSeedSampleInterval = seconds(5);
constexpr auto kSeedIdleThreshold = seconds(60);
constexpr auto kSeedActiveThreshold = seconds(120);

// The dashboard shows that the safety copy was used until the user hides
// the notice.
void reportPendingRecovery(store::Store& db, api::Server& server) {
  auto pending = db.RecoveryNoticePending();
  if (!pending) {
    log::warn("read the database recovery notice", {{"err", pending.error()}});
    return;
  }
  if (!*pending) return;
  log::info("the dashboard says the safety copy was used, until the notice is hidden",
            {{"recovered_at", store::unixSeconds(**pending)}});
  server.ReportSetupIssue(api::kDatabaseRecovered);
}

// Runs from an open store to shutdown; the store is closed by the caller.
Result<> runWithStore(std::stop_token stop, const config::Config& cfg, store::Store& db) {
  // Without a stored choice, reading browser address bars is on here.
  db.SetNativeBrowserSamplingDefault(true);

  if (auto n = db.BackfillAppTitles(); !n)
    log::warn("fill in app names", {{"err", n.error()}});
  else if (*n > 0)
    log::info("filled in app names from menu entries", {{"count", *n}});

  KELVO_TRY_WRAP(db.SeedConfigDefaults(kSeedSampleInterval, kSeedIdleThreshold, kSeedActiveThreshold,
                                       config::kDefaultHTTPAddr),
                 "seed config defaults");

  auto web = WebService::Open(cfg, db, files::dirName(cfg.DBPath));
  if (!web) return fail(std::move(web.error()));

  // Every task stops with the run, or when its thread is dropped on an early
  // way out; each is joined before this returns, so before the store closes.
  std::jthread rollup([&db, period = cfg.RollupPeriod](std::stop_token st) { db.RollupLoop(st, period); });
  std::stop_callback stopTasks(stop, [&] { rollup.request_stop(); });

  auto router = std::make_shared<http::Router>();
  api::Options apiOptions;
  apiOptions.activeThreshold = db.LoadActiveThreshold(cfg.ActiveThreshold);
  auto apiServer = api::Server::New(db, std::move(apiOptions));
  reportPendingRecovery(db, *apiServer);
  if (auto r = apiServer->LoadExtensionSeen(); !r) log::warn("load extension_seen_at", {{"err", r.error()}});

  // The monitor task publishes its state into the API server, which reports
  // the sampler's kind and asks the sampler for the focused application.
  MonitorWriter writer(db, [&apiServer] { apiServer->BumpExtensionSeen(); });
  // The timings the store was opened with: stored settings win over the defaults.
  monitor::TaskOptions monitorOptions{db.SampleInterval(), db.IdleThreshold(), [&apiServer](monitor::State state) {
                                        apiServer->SetMonitor(std::move(state.kind), std::move(state.sampler));
                                      }};
  std::jthread monitorTask([&writer, &monitorOptions](std::stop_token st) {
    monitor::runTask(st, writer, monitorOptions, log::defaultLogger());
  });
  std::stop_callback stopMonitor(stop, [&] { monitorTask.request_stop(); });

  apiServer->Mount(*router);
  router->fallback(web::Handler());
  Event ready;
  (*web)->Serve([router](http::Request& r) { return router->serve(r); },
                [router](const http::Request& r) { return router->bodyLimitFor(r); }, [&ready] { ready.set(); });

  std::jthread opener = startFirstLaunchOpener(
      stop, db, cfg.OpenDashboard, ready, (*web)->BaseLink(), [&web] { return (*web)->DashboardLink(); },
      platform::openURL);

  waitForStop(stop);

  log::info("shutting down");
  (*web)->Shutdown(cfg.HTTPShutdownGrace);
  if (auto r = db.SetExtensionSeenAt(apiServer->ExtensionSeenAt()); !r)
    log::warn("persist extension_seen_at", {{"err", r.error()}});
  if (opener.joinable()) opener.join();
  return {};
}

}  // namespace

Result<> Run(std::stop_token stop, const config::Config& cfg) {
  log::info("starting", {{"version", version::Version()},
                         {"commit", version::Commit()},
                         {"build_date", version::BuildDate()}});

  std::string lockPath = files::join(files::dirName(cfg.DBPath), "kelvo.lock");
  auto lock = singleinstance::Acquire(lockPath);
  if (!lock) return fail(std::move(lock.error()));
  log::info("instance lock acquired", {{"path", lockPath}});

  Result<> result;
  if (auto db = store::Store::Open(cfg.DBPath, {cfg.SampleInterval, cfg.IdleThreshold}); !db) {
    result = fail(wrap(std::move(db.error()), "open store"));
  } else {
    log::info("store opened", {{"path", cfg.DBPath}});
    result = runWithStore(stop, cfg, **db);
    // Closed last, after everything that uses it has ended.
    if (auto r = (*db)->Close(); !r) log::error("db close", {{"err", r.error()}});
  }

  if (auto r = lock->Release(); !r) log::warn("release instance lock", {{"err", r.error()}});
  return result;
}

}  // namespace kelvo::app
