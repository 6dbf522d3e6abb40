// The desktop sampler: the naming and idle decisions, built from small
// platform functions so that the decisions can be exercised with substitute
// functions on any system.
//
// An application is named, in this order of preference: after the window's
// own application identity (asked only for browsers and for executables
// without a description, and used when it differs from the other name),
// after the executable's description, after the executable's file name
// without ".exe". No foreground window, a process that cannot be told and
// the lock screen give the empty sample without an error; failures to read
// the foreground executable or the idle time are errors.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "monitor/sampler.h"

namespace kelvo::monitor {

struct WindowApp {
  std::string name;    // display name; empty when the window carries no identity
  std::string source;  // where that name came from
};

struct ForegroundParts {
  // Full path of the foreground window's executable; "" when there is no
  // foreground window or its process cannot be told. Required.
  std::function<Result<std::string>()> foregroundExe;
  // Time since the last input. Required.
  std::function<Result<std::chrono::milliseconds>()> idle;
  // Whether the foreground, whose executable name is given, is the lock or
  // sign-in screen (a platform may ask the screen's state instead).
  // Optional: without it nothing counts as the lock screen.
  std::function<bool(std::string_view exeName)> isLockScreen;
  // The executable's description, or "". Optional.
  std::function<std::string(const std::string& exePath)> describe;
  // The foreground window's explicit application identity. Optional.
  std::function<WindowApp()> appWindow;
  // The address shown in the foreground browser window of the given family
  // ("chromium", "firefox"), or "". Optional.
  std::function<std::string(std::string_view family)> browserURL;
};

class ForegroundSampler final : public Sampler, public AppSampler, public IdleProber, public WebsiteSampler {
 public:
  explicit ForegroundSampler(ForegroundParts parts) : parts_(std::move(parts)) {}

  Result<monitor::Sample> Sample() override { return take(true); }
  Result<monitor::Sample> FocusedApp() override { return take(false); }
  std::optional<std::chrono::milliseconds> IdleFor() override;
  // Starts off: no address is read until it is turned on.
  void SetWebsiteSamplingEnabled(bool on) override { websiteSampling_.store(on); }
  Result<> Close() override { return {}; }

 private:
  Result<monitor::Sample> take(bool readAddress);

  ForegroundParts parts_;
  std::atomic<bool> websiteSampling_{false};
};

}  // namespace kelvo::monitor
