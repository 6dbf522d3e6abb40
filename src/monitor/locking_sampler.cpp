#include "monitor/locking_sampler.h"

#include "monitor/app_name.h"

namespace kelvo::monitor {
namespace {

constexpr auto kFreshFor = std::chrono::seconds(1);

monitor::Sample withCleanName(monitor::Sample s) {
  s.App = cleanAppName(s.App);
  return s;
}

}  // namespace

LockingSampler::LockingSampler(std::unique_ptr<Sampler> inner, Clock now)
    : inner_(std::move(inner)),
      innerApp_(dynamic_cast<AppSampler*>(inner_.get())),
      innerIdle_(dynamic_cast<IdleProber*>(inner_.get())),
      innerWebsite_(dynamic_cast<WebsiteSampler*>(inner_.get())),
      now_(std::move(now)) {}

bool LockingSampler::fresh(const std::optional<std::chrono::steady_clock::time_point>& at) const {
  return at && now_() - *at < kFreshFor;
}

Result<monitor::Sample> LockingSampler::Sample() {
  std::lock_guard lock(mu_);
  if (fresh(lastAt_)) return last_;
  auto s = inner_->Sample();
  if (!s) return fail(std::move(s.error()));
  last_ = std::move(*s);
  lastAt_ = now_();
  return last_;
}

Result<monitor::Sample> LockingSampler::FocusedApp() {
  std::lock_guard lock(mu_);
  if (fresh(lastAt_)) return withCleanName(last_);
  if (fresh(lastAppAt_)) return lastApp_;
  auto s = innerApp_ ? innerApp_->FocusedApp() : inner_->Sample();
  if (!s) return fail(std::move(s.error()));
  lastApp_ = withCleanName(std::move(*s));
  lastAppAt_ = now_();
  return lastApp_;
}

std::optional<std::chrono::milliseconds> LockingSampler::IdleFor() {
  if (!innerIdle_) return std::nullopt;
  std::lock_guard lock(mu_);
  return innerIdle_->IdleFor();
}

void LockingSampler::SetWebsiteSamplingEnabled(bool on) {
  // The flag is atomic in the inner sampler; no need to wait for a sample.
  if (innerWebsite_) innerWebsite_->SetWebsiteSamplingEnabled(on);
}

Result<> LockingSampler::Close() {
  std::lock_guard lock(mu_);
  return inner_->Close();
}

}  // namespace kelvo::monitor
