#include "base/ticker.h"

#include "base/stop.h"

namespace kelvo {

Ticker::Ticker(std::chrono::nanoseconds period)
    : period_(period), next_(std::chrono::steady_clock::now() + period) {}

std::optional<std::chrono::system_clock::time_point> Ticker::wait(std::stop_token stop) {
  if (sleepFor(stop, next_ - std::chrono::steady_clock::now())) return std::nullopt;
  auto taken = std::chrono::steady_clock::now();
  auto late = taken - next_;
  auto due = std::chrono::system_clock::now() - std::chrono::duration_cast<std::chrono::system_clock::duration>(late);
  // The next tick is the first grid point after this one was taken: the
  // ones that fell due while the caller was busy are dropped.
  next_ += period_ * (late / period_ + 1);
  return due;
}

}  // namespace kelvo
