// The real tracker as a child process of the benchmark: its own data home,
// a free loopback port, standard error into a log file, no display (nothing
// samples the benchmark's own desktop into the history).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/error.h"

namespace kelvo::bench {

class TrackerProcess {
 public:
  // Starts `binary` with XDG_DATA_HOME `home` and waits until its port and
  // token files are complete.
  static Result<TrackerProcess> start(const std::string& binary, const std::string& home, const std::string& log);
  TrackerProcess(TrackerProcess&& other) noexcept;
  ~TrackerProcess();  // stops it

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  // The resident set size in bytes.
  Result<int64_t> residentBytes() const;
  // SIGTERM, then waits for the end; fails unless it exits with status 0.
  Result<> stop();

 private:
  TrackerProcess() = default;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

}  // namespace kelvo::bench
