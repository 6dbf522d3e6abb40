// Where the tracker keeps its files and what a run is configured with.
//
// The data directory is "kelvo" under the platform's per-user data folder
// (XDG_DATA_HOME wins everywhere), created owner-only (0700). `dataBaseFor`
// takes every platform input as a parameter so each platform's rule can be
// tested anywhere.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kelvo::config {

using Duration = std::chrono::nanoseconds;

struct Config {
  std::string DBPath;
  std::string HTTPAddr;
  Duration SampleInterval = std::chrono::seconds(5);
  Duration IdleThreshold = std::chrono::seconds(60);
  Duration ActiveThreshold = std::chrono::seconds(120);
  Duration RollupPeriod = std::chrono::seconds(600);
  Duration HTTPShutdownGrace = std::chrono::seconds(5);
  Duration NotifyPeriod = std::chrono::seconds(60);
  bool OpenDashboard = false;
  std::function<void()> Quit;  // may be empty
};

inline constexpr std::string_view kDefaultHTTPAddr = "127.0.0.1:3737";

using EnvReader = std::function<std::string(std::string_view name)>;
using HomeReader = std::function<Result<std::string>()>;

// The base folder of the data directory for the given platform ("windows",
// "darwin", anything else), environment, home directory and package family
// name.
Result<std::string> dataBaseFor(std::string_view platform, const EnvReader& env, const HomeReader& home,
                                std::string_view packageFamily);

// The data directory, created if missing and set to 0700.
Result<std::string> DataDir();
Result<std::string> DBPath();
Result<Config> DefaultConfig();

// The host of `addr` (or the whole text when it has no port) is "localhost"
// or a loopback IP address.
bool IsLoopbackAddr(std::string_view addr);

// The value of an environment variable, "" when unset.
std::string getenvOr(std::string_view name);

}  // namespace kelvo::config
