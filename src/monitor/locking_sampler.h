// The one sampler a run shares between the sampling loop and the
// browser-tab endpoint.
//
// A mutex keeps the two from running the platform sampler at the same time,
// and results less than a second old are answered again, so both callers
// see the same observation. Errors are never cached. Names answered by
// FocusedApp are always cleaned (cleanAppName), cached or not: a tab report
// must name the application the way the sampling loop stores it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "monitor/sampler.h"

namespace kelvo::monitor {

class LockingSampler final : public Sampler, public AppSampler, public IdleProber, public WebsiteSampler {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit LockingSampler(std::unique_ptr<Sampler> inner, Clock now = std::chrono::steady_clock::now);

  Result<monitor::Sample> Sample() override;
  // Uses the inner sampler's FocusedApp when it offers one, else its Sample.
  Result<monitor::Sample> FocusedApp() override;
  // Nothing when the inner sampler cannot tell.
  std::optional<std::chrono::milliseconds> IdleFor() override;
  void SetWebsiteSamplingEnabled(bool on) override;
  Result<> Close() override;

 private:
  bool fresh(const std::optional<std::chrono::steady_clock::time_point>& at) const;

  std::mutex mu_;
  std::unique_ptr<Sampler> inner_;
  AppSampler* innerApp_;
  IdleProber* innerIdle_;
  WebsiteSampler* innerWebsite_;
  Clock now_;
  monitor::Sample last_;     // from Sample
  monitor::Sample lastApp_;  // from FocusedApp
  std::optional<std::chrono::steady_clock::time_point> lastAt_, lastAppAt_;
};

}  // namespace kelvo::monitor
