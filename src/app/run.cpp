#include "app/run.h"

#include "base/files.h"
#include "base/log.h"
#include "base/stop.h"
#include "config/version.h"
#include "singleinstance/lock.h"

namespace kelvo::app {

Result<> Run(std::stop_token stop, const config::Config& cfg) {
  log::info("starting", {{"version", version::Version()},
                         {"commit", version::Commit()},
                         {"build_date", version::BuildDate()}});

  std::string lockPath = files::join(files::dirName(cfg.DBPath), "kelvo.lock");
  auto lock = singleinstance::Acquire(lockPath);
  if (!lock) return fail(std::move(lock.error()));
  log::info("instance lock acquired", {{"path", lockPath}});

  waitForStop(stop);

  log::info("shutting down");
  if (auto r = lock->Release(); !r) log::warn("release instance lock", {{"err", r.error()}});
  return {};
}

}  // namespace kelvo::app
