#include "api/focused_app.h"

#include <future>
#include <thread>

#include "base/log.h"

namespace kelvo::api {

std::string resolveFocusedApp(std::shared_ptr<monitor::Sampler> sampler, std::chrono::nanoseconds idleThreshold,
                              std::chrono::nanoseconds limit) {
  if (!sampler) return "";
  // A detached thread rather than std::async, whose future would wait for
  // the query in its destructor and so defeat the limit.
  auto answer = std::make_shared<std::promise<Result<monitor::Sample>>>();
  auto future = answer->get_future();
  std::thread([sampler = std::move(sampler), answer] {
    auto* app = dynamic_cast<monitor::AppSampler*>(sampler.get());
    answer->set_value(app ? app->FocusedApp() : sampler->Sample());
  }).detach();

  if (future.wait_for(limit) != std::future_status::ready) {
    log::warn("browser-tab sampler", {{"err", Error("no answer in time")}, {"limit", limit}});
    return "";
  }
  auto sample = future.get();
  if (!sample) {
    log::warn("browser-tab sampler", {{"err", sample.error()}});
    return "";
  }
  if (sample->App.empty() || sample->IdleTime >= idleThreshold) return "";
  return sample->App;
}

}  // namespace kelvo::api
