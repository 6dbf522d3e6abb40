// The sampler of this computer's desktop session, built from the platform's
// desktop functions.
#pragma once

#include <memory>
#include <string>

#include "base/error.h"
#include "monitor/sampler.h"

namespace kelvo::monitor {

struct DesktopSampler {
  std::string kind;  // "X11", "Windows"
  std::unique_ptr<Sampler> sampler;
};

// Fails with the reason when the session has no desktop to sample (no
// display to connect to).
Result<DesktopSampler> openDesktopSampler();

}  // namespace kelvo::monitor
