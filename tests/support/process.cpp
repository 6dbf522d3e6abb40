/*
 * Child forks and execs a program with a merged environment, stdin from /dev/null, and stdout and
 * stderr sent to temporary files. wait() polls for exit, kills the child at its deadline and reads
 * both files. outSoFar, errSoFar and waitForErr reread the files while the child runs. The
 * destructor kills and reaps any child wait() never reaped, then deletes the files. runProcess is
 * a constructor call followed by wait().
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kelvo::testing {
namespace {

// A file that cannot be opened yields an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// mkstemp creates the file with a unique name; the descriptor is closed at once because the child
// reopens the file by path.
std::string tempFile(const char* tag) {
  std::string tmpl = std::string("/tmp/kelvo-child-") + tag + "-XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  return tmpl;
}

}  // namespace

// Inherited variables whose key appears in opts.env are dropped first. Then only non-empty
// overrides are added, so an empty value removes a variable.
Child::Child(const std::string& program, const ProcessOptions& opts)
    : outPath_(tempFile("out")), errPath_(tempFile("err")) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string kv(*e);
    std::string key = kv.substr(0, kv.find('='));
    if (!opts.env.count(key)) envStrings.push_back(kv);
  }
  for (const auto& [k, v] : opts.env)
    if (!v.empty()) envStrings.push_back(k + "=" + v);
  // Links a child opens go to a stand-in URL handler that records them
  // instead of starting a browser.
  if (!opts.env.count("PATH")) {
    const char* path = std::getenv("PATH");
    // Any inherited PATH is removed before the test bin directory is prepended, leaving exactly
    // one PATH entry; "/usr/bin:/bin" stands in when none is set.
    std::erase_if(envStrings, [](const std::string& kv) { return kv.starts_with("PATH="); });
    envStrings.push_back(std::string("PATH=") + KELVO_TEST_BIN_DIR + ":" + (path ? path : "/usr/bin:/bin"));
  }

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // No O_CREAT: these opens rely on the files tempFile already created.
    int out = ::open(outPath_.c_str(), O_WRONLY | O_TRUNC);
    int err = ::open(errPath_.c_str(), O_WRONLY | O_TRUNC);
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    // With closeStderr, descriptor 2 is simply closed rather than redirected.
    if (opts.closeStderr) ::close(2);
    else ::dup2(err, 2);
    // Start a process group of its own so a signal meant for the test
    // runner never reaches it.
    ::setpgid(0, 0);
    // argv[0] is the program path itself, followed by opts.args.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : opts.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
}

// A child that wait() never reaped is killed and reaped here, so no zombie remains; the temporary
// files are removed either way.
Child::~Child() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::unlink(outPath_.c_str());
  ::unlink(errPath_.c_str());
}

void Child::signal(int sig) { ::kill(pid_, sig); }

// Checks without blocking every 10 ms. Past the deadline it sends SIGKILL and then waits blocking.
// exitCode stays -1 when a signal ended the child, and both files are read only after exit.
ProcessResult Child::wait(std::chrono::milliseconds limit) {
  ProcessResult r;
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reaped_ = true;
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = slurp(outPath_);
  r.err = slurp(errPath_);
  return r;
}

std::string Child::outSoFar() const { return slurp(outPath_); }
std::string Child::errSoFar() const { return slurp(errPath_); }

// Rereads the whole stderr file every 20 ms until the text appears or time runs out.
bool Child::waitForErr(const std::string& text, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (errSoFar().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The Child is destroyed on return, after wait() has reaped it, so only the files are cleaned up.
ProcessResult runProcess(const std::string& program, const ProcessOptions& opts,
                         std::chrono::milliseconds limit) {
  Child c(program, opts);
  return c.wait(limit);
}

}  // namespace kelvo::testing
