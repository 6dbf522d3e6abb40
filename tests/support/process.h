// Runs the real kelvo binary (or any program) as a child process with its
// own environment, capturing standard output and error.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kelvo::testing {

struct ProcessOptions {
  std::vector<std::string> args;
  // Added to (or, with an empty value, removed from) the inherited environment.
  std::map<std::string, std::string> env;
  bool closeStderr = false;
};

struct ProcessResult {
  int exitCode = -1;  // -1 when killed by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// A running child whose output is collected into files until it ends.
class Child {
 public:
  Child(const std::string& program, const ProcessOptions& opts);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int sig);
  // Waits at most `limit`; kills the child with SIGKILL when it is exceeded.
  ProcessResult wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // The standard output and error written so far.
  std::string outSoFar() const;
  std::string errSoFar() const;
  // Polls until the standard error contains `text`; false on time-out.
  bool waitForErr(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
  bool reaped_ = false;
};

ProcessResult runProcess(const std::string& program, const ProcessOptions& opts,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

inline std::string kelvoBinary() { return KELVO_BINARY; }

}  // namespace kelvo::testing
