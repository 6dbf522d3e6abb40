#include "monitor/task.h"

#include "monitor/loop.h"

namespace kelvo::monitor {

void runTask(std::stop_token stop, Writer& writer, const TaskOptions& options, const log::Logger& logger) {
  auto opened = options.openSampler();
  if (!opened) {
    logger.warn("foreground sampling is off; the tracker runs without it",
                {{"component", "monitor"}, {"err", opened.error()}});
    if (options.publish) options.publish(State{std::string(kUnavailable), opened.error().message(), nullptr});
    return;
  }
  auto sampler = std::make_shared<LockingSampler>(std::move(opened->sampler));
  if (options.publish) options.publish(State{opened->kind, "", sampler});
  logger.info("monitor active", {{"type", opened->kind},
                                 {"interval", options.interval},
                                 {"idle_threshold", options.idleThreshold}});
  Run(stop, *sampler, writer, options.interval, options.idleThreshold, logger);
  if (auto r = sampler->Close(); !r) logger.warn("close sampler", {{"component", "monitor"}, {"err", r.error()}});
}

}  // namespace kelvo::monitor
