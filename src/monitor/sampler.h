// What the activity monitor observes, and the roles a sampler can play.
//
// A sampler answers which application has the user's attention, how long the
// user has been idle and, for a browser, which address it shows. Callers
// test for the optional roles with dynamic_cast: the sampling loop uses
// IdleProber and WebsiteSampler when offered, the browser-tab endpoint
// prefers AppSampler.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/error.h"

namespace kelvo::monitor {

struct Sample {
  // The application's name as shown to the user; empty when there is
  // nothing to record (no window, the lock screen).
  std::string App;
  // Time since the last keyboard or mouse input.
  std::chrono::milliseconds IdleTime{0};
  // The browser's current http(s) address, or empty.
  std::string WebsiteURL;
  // Where the name came from: the executable's path, or the window's own
  // application identity.
  std::string Source;
};

class Sampler {
 public:
  virtual ~Sampler() = default;
  virtual Result<monitor::Sample> Sample() = 0;
  virtual Result<> Close() = 0;
};

// Like Sample, but never reads a browser address.
class AppSampler {
 public:
  virtual ~AppSampler() = default;
  virtual Result<monitor::Sample> FocusedApp() = 0;
};

class IdleProber {
 public:
  virtual ~IdleProber() = default;
  // The idle time, or nothing when it cannot be told.
  virtual std::optional<std::chrono::milliseconds> IdleFor() = 0;
};

class WebsiteSampler {
 public:
  virtual ~WebsiteSampler() = default;
  // While off, no browser address is read. Safe to call from any thread
  // at any time, also while a sample is being taken.
  virtual void SetWebsiteSamplingEnabled(bool on) = 0;
};

}  // namespace kelvo::monitor
