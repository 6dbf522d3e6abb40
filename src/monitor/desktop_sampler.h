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

// Whether the desktop sampler reads the address bar of a focused browser
// itself. Not on this platform yet: it has no address reader, so websites
// come from the browser extensions alone.
inline constexpr bool kDesktopReadsBrowserAddresses = false;

}  // namespace kelvo::monitor
