/*
 * Launches the tracker with posix_spawn in a trimmed environment, then polls its data directory
 * until it has published its port and token. Afterwards the object reads the child's resident
 * memory from /proc and stops it with SIGTERM. The object owns the child's pid: moving transfers
 * it and leaves -1 behind, and stop() sets it to -1. The destructor's stop() therefore does
 * nothing for a moved-from or already stopped object.
 */
#include "tracker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/strings.h"

extern char** environ;

namespace kelvo::bench {

Result<TrackerProcess> TrackerProcess::start(const std::string& binary, const std::string& home,
                                             const std::string& log) {
  // Drops inherited variables that set the data home, anything prefixed KELVO_, and the display
  // variables; the data home and listen address are then appended fresh.
  auto dropped = [](std::string_view kv) {
    for (std::string_view name : {"XDG_DATA_HOME=", "KELVO_", "DISPLAY=", "WAYLAND_DISPLAY="})
      if (kv.starts_with(name)) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!dropped(*e)) env.emplace_back(*e);
  env.push_back("XDG_DATA_HOME=" + home);
  // Port 0 lets the system pick a free port; the port actually bound is read back from the port
  // file.
  env.push_back("KELVO_HTTP_ADDR=127.0.0.1:0");
  std::vector<char*> envp;
  for (auto& kv : env) envp.push_back(kv.data());
  envp.push_back(nullptr);
  std::string program = binary;
  char* argv[] = {program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard error (fd 2) goes to the log file, truncated on each start and created
  // with mode 0600.
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  TrackerProcess t;
  // posix_spawn does no PATH search, so `binary` must be a path to the executable.
  int rc = posix_spawn(&t.pid_, binary.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail("start " + binary + ": " + std::strerror(rc));

  const std::string dir = home + "/kelvo/";
  // 1000 polls 20 ms apart, about 20 s.
  for (int i = 0; i < 1000; ++i) {
    auto port = files::readAll(dir + "port");
    auto token = files::readAll(dir + "token");
    // The files count as complete only when the token is 65 bytes (64 characters and a newline)
    // and the port ends in a newline; a partly written file is read again on a later poll. A port
    // that does not parse becomes 0.
    if (port && token && token->size() == 65 && port->ends_with('\n')) {
      t.port_ = static_cast<int>(str::parseInt(str::trim(*port)).value_or(0));
      t.token_ = token->substr(0, 64);
      return t;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return fail("the tracker did not listen within 20 s; see " + log);
}

TrackerProcess::TrackerProcess(TrackerProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), port_(other.port_), token_(std::move(other.token_)) {}

TrackerProcess::~TrackerProcess() { (void)stop(); }

Result<int64_t> TrackerProcess::residentBytes() const {
  auto status = files::readAll("/proc/" + std::to_string(pid_) + "/status");
  if (!status) return fail(std::move(status.error()));
  for (std::string_view line : str::split(*status, '\n')) {
    if (!line.starts_with("VmRSS:")) continue;
    // For a line such as "VmRSS:   12345 kB", the text after the 6-character prefix is trimmed and
    // the number before the first space is taken as kilobytes: 12345 becomes 12641280 bytes.
    std::string_view kb = str::trim(line.substr(6));
    auto n = str::parseInt(kb.substr(0, kb.find(' ')));
    if (n) return *n * 1024;
  }
  return fail("no VmRSS for process " + std::to_string(pid_));
}

Result<> TrackerProcess::stop() {
  if (pid_ < 0) return {};
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(std::exchange(pid_, -1), &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("the tracker did not stop cleanly");
  return {};
}

}  // namespace kelvo::bench
